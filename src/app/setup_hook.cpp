#include "app/setup_hook.h"

#include "app/front_end.h"
#include "core/shell.h"
#include "logging/log.h"
#include "tray/tray.h"
#include "update/apply_update.h"
#include "update/boot_critical_check.h"
#include "update/manual_update_check.h"
#include "update/pending_update.h"
#include "update/stage_update.h"

namespace travalto {

Result<void> run_setup_hook(Shell& shell) {
    // The update tasks are started and left to run: their handles are dropped.
    // Once a check has staged an installer, the tray offers the restart into it.
    TrayActions actions{[&shell] {
                            manual_update_check(shell, shell.state<PendingUpdateCell>(),
                                                rebuild_tray_menu);
                        },
                        [&shell] { apply_update(shell); }};
    if (auto tray = build_tray(shell, std::move(actions)); !tray) {
        return tray;
    }
    remove_unfinished_installers();
    boot_critical_check(shell, shell.state<PendingUpdateCell>(), rebuild_tray_menu);
    start_front_end(shell);
    log_info(QStringLiteral("Travalto démarré — v%1")
                 .arg(QString::fromStdString(shell.config().version)));
    return {};
}

} // namespace travalto
