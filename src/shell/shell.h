#pragma once

#include "common/result.h"
#include "config/app_config.h"
#include "shell/app_context.h"
#include "shell/command_table.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

class QWebEnginePage;
class QWebEngineProfile;

namespace travalto {

class WebPage;
class WebWindow;
struct WindowSpec;

// What every page made after it is added carries beside the command bridge: script bodies run
// once the bridge exists, with `call(operation, args)` in scope, which calls the bridge's family
// `family` (read when each page is made).
struct PageExtension {
    QString family;
    std::function<QStringList()> scripts;
};

// The running application: configuration, web profile, windows by label,
// managed state and the command table. Lives on the main thread; it is the
// application handle that commands and tasks receive.
class Shell : public QObject {
    Q_OBJECT
public:
    Shell(AppContext context, CommandTable commands);
    ~Shell() override;

    const AppConfig& config() const { return config_; }
    const CommandTable& commands() const { return commands_; }
    Clock& clock() const { return *clock_; }
    const NetworkAccess& network() const { return network_; }
    // Where features add their families of calls (page operations) while the application is built.
    CommandTable& commands() { return commands_; }
    QWebEngineProfile* profile() const { return profile_; }

    // The origin of the program's own embedded pages.
    static QString local_origin();

    WebWindow* window(const QString& label) const;
    // The window shows `page` when one is given (made ahead of it); the shell owns that page from
    // here on, also when the window cannot be made.
    Result<WebWindow*> create_window(const WindowSpec& spec, WebPage* page = nullptr);

    // Ends the event loop; the process exits with this code.
    void request_exit(int code);

    void add_page_extension(PageExtension extension) {
        page_extensions_.push_back(std::move(extension));
    }
    const std::vector<PageExtension>& page_extensions() const { return page_extensions_; }

    template <class T> void manage(std::shared_ptr<T> state) {
        managed_[std::type_index(typeid(T))] = std::move(state);
    }
    template <class T> std::shared_ptr<T> state() const {
        const auto found = managed_.find(std::type_index(typeid(T)));
        return found == managed_.end() ? nullptr : std::static_pointer_cast<T>(found->second);
    }

signals:
    // A window has been made and registered under its label.
    void window_created(WebWindow* window);
    // An installer is about to replace the program, which is on its way out; if it
    // cannot start, the program stays.
    void installer_launching();
    void installer_not_launched();

private:
    void forget_window(const QString& label, const QObject* gone);

    AppConfig config_;
    CommandTable commands_;
    std::shared_ptr<Clock> clock_;
    NetworkAccess network_;
    QWebEngineProfile* profile_ = nullptr;
    QMap<QString, QPointer<WebWindow>> windows_;
    QList<QPointer<WebWindow>> closing_; // closed, waiting for their deferred delete
    std::map<std::type_index, std::shared_ptr<void>> managed_;
    std::vector<PageExtension> page_extensions_;
};

} // namespace travalto
