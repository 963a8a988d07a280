#pragma once

#include "common/result.h"
#include "shell/page_script.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QWebEngineProfile;

namespace travalto {

class IdleMemoryTrim;
class Shell;
class WebPage;
class WebWindow;
struct WindowSpec;

// What every page made after it is added carries beside the command bridge: page scripts run
// once the bridge exists, each given `call(operation, args)`, which calls the bridge's family
// `family`, and `report(error)` (read when each page is made).
struct PageExtension {
    QString family;
    std::function<QList<PageScript>()> scripts;
};

// The web engine's side of the application: the profile every page uses, the web windows
// (registered with the shell by label) and what every page carries. Made and owned by the web
// engine's plug-in, which frees it after every window and page is gone; features get it by
// reference.
class WebHost : public QObject {
    Q_OBJECT
public:
    explicit WebHost(Shell& shell);
    ~WebHost() override;

    Shell& shell() const { return shell_; }
    QWebEngineProfile* profile() const { return profile_; }

    // The origin of the program's own embedded pages.
    static QString local_origin();

    WebWindow* window(const QString& label) const;
    // The window shows `page` when one is given (made ahead of it); the host owns that page from
    // here on, also when the window cannot be made.
    Result<WebWindow*> create_window(const WindowSpec& spec, WebPage* page = nullptr);

    void add_page_extension(PageExtension extension) {
        page_extensions_.push_back(std::move(extension));
    }
    const std::vector<PageExtension>& page_extensions() const { return page_extensions_; }

    // What every page's bridge tells of its traffic, for the memory to go back once it stops.
    IdleMemoryTrim& memory_trim() const { return *memory_trim_; }

signals:
    // A window has been made and registered under its label.
    void window_created(WebWindow* window);

private:
    Shell& shell_;
    QWebEngineProfile* profile_ = nullptr;
    IdleMemoryTrim* memory_trim_ = nullptr;
    std::vector<PageExtension> page_extensions_;
};

} // namespace travalto
