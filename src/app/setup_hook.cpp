#include "app/setup_hook.h"

#include "app/front_end.h"
#include "core/shell.h"
#include "logging/log.h"
#include "tray/tray.h"
#include "update/stage_update.h"
#include "update/update_controller.h"
#include "update/update_toasts.h"

namespace travalto {

namespace {

// A staged release is offered in the tray's menu, then announced by a toast: Qt runs the slots
// of a signal in the order they were connected.
void offer_and_announce_updates(Shell& shell, UpdateController& updates) {
    QObject::connect(&updates, &UpdateController::restart_offered, &shell,
                     [&shell](const std::string& version) { rebuild_tray_menu(shell, version); });
    show_update_toasts(updates);
}

} // namespace

Result<void> run_setup_hook(Shell& shell, UpdateController& updates) {
    // The update tasks are started and left to run: their handles are dropped.
    TrayActions actions{[&shell, &updates] { updates.check_manually(shell); },
                        [&shell, &updates] { updates.apply(shell); }};
    if (auto tray = build_tray(shell, std::move(actions)); !tray) {
        return tray;
    }
    offer_and_announce_updates(shell, updates);
    remove_unfinished_installers();
    updates.boot_critical_check(shell);
    start_front_end(shell);
    log_info(QStringLiteral("Travalto démarré — v%1")
                 .arg(QString::fromStdString(shell.config().version)));
    return {};
}

} // namespace travalto
