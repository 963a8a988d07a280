#pragma once

#include "common/result.h"
#include "config/app_config.h"
#include "core/app_context.h"
#include "core/command_table.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace travalto {

class Shell;

// Makes the main window and adds it to the shell's windows.
using MainWindowOpener = std::function<Result<QWidget*>(Shell&)>;

// The running application as every feature sees it: configuration, clock, network, command
// table, the top-level windows by label and the way out. It knows nothing of
// what the windows show. Lives on the main thread; it is the application handle that commands
// and tasks receive.
class Shell : public QObject {
    Q_OBJECT
public:
    Shell(AppContext context, CommandTable commands);
    ~Shell() override;

    const AppConfig& config() const { return config_; }
    Clock& clock() const { return *clock_; }
    const NetworkAccess& network() const { return network_; }
    const CommandTable& command_table() const { return commands_; }
    // Where features add their families of calls (page operations) while the application is built.
    CommandTable& command_table() { return commands_; }
    // The local pages' content, for whatever shows them.
    const AssetTable& assets() const { return assets_; }

    QWidget* window(const QString& label) const;
    // Fails when a window already has the label.
    Result<void> label_free(const QString& label) const;
    // Registers a new top-level window under a free label; it stays registered until it is
    // closing or destroyed. The last window gone ends the event loop.
    void add_window(const QString& label, QWidget* window);
    // The window has accepted a close request and will be deleted later.
    void window_closing(const QString& label, QWidget* window);

    void set_main_window_opener(MainWindowOpener opener) { open_main_ = std::move(opener); }
    // The main window, opened when there is none.
    Result<QWidget*> open_main_window();

    // Ends the event loop; the process exits with this code.
    void request_exit(int code);

    // Deletes every window, open or closing, with its page: the application does so before it
    // frees what its plug-ins made, which the pages use.
    void delete_windows();

private:
    void forget_window(const QString& label, const QObject* gone);

    AppConfig config_;
    AssetTable assets_;
    CommandTable commands_;
    std::shared_ptr<Clock> clock_;
    NetworkAccess network_;
    MainWindowOpener open_main_;
    QMap<QString, QPointer<QWidget>> windows_;
    QList<QPointer<QWidget>> closing_; // closed, waiting for their deferred delete
};

} // namespace travalto
