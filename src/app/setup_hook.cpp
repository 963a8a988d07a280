#include "app/setup_hook.h"

#include "logging/log.h"
#include "shell/pending_update.h"
#include "shell/shell.h"
#include "tray/tray.h"

namespace travalto {

Result<void> run_setup_hook(Shell& shell, std::shared_ptr<PendingUpdateCell>) {
    // The update flows supply the check and apply actions once they are wired in.
    if (auto tray = build_tray(shell, TrayActions{}); !tray) {
        return tray;
    }
    log_info(QStringLiteral("Travalto démarré — v%1")
                 .arg(QString::fromStdString(shell.config().version)));
    return {};
}

} // namespace travalto
