#include "app/setup_hook.h"

#include "logging/log.h"
#include "shell/pending_update.h"
#include "shell/shell.h"

namespace travalto {

Result<void> run_setup_hook(Shell& shell, std::shared_ptr<PendingUpdateCell>) {
    log_info(QStringLiteral("Travalto démarré — v%1")
                 .arg(QString::fromStdString(shell.config().version)));
    return {};
}

} // namespace travalto
