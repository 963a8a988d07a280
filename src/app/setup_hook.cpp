#include "app/setup_hook.h"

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
QMetaObject::Connection offer_and_announce_updates(Shell& shell, TrayRegistry& tray,
                                                   UpdateController& updates) {
    auto offered =
        QObject::connect(&updates, &UpdateController::restart_offered, &shell,
                         [&tray](const std::string& version) { rebuild_tray_menu(tray, version); });
    show_update_toasts(updates);
    return offered;
}

} // namespace

DesktopSetup::DesktopSetup(UpdateController& updates)
    : updates_(updates) {}

DesktopSetup::~DesktopSetup() {
    // The controller outlives the tray.
    QObject::disconnect(tray_follows_updates_);
}

Result<void> DesktopSetup::run(Shell& shell) {
    UpdateController& updates = updates_;
    // The update tasks are started and left to run: their handles are dropped.
    TrayActions actions{[&shell, &updates] { updates.check_manually(shell); },
                        [&shell, &updates] { updates.apply(shell); }};
    if (auto tray = build_tray(shell, tray_, std::move(actions)); !tray) {
        return tray;
    }
    tray_follows_updates_ = offer_and_announce_updates(shell, tray_, updates);
    remove_unfinished_installers();
    updates.boot_critical_check(shell);
    log_info(QStringLiteral("Travalto démarré — v%1")
                 .arg(QString::fromStdString(shell.config().version)));
    return {};
}

} // namespace travalto
