#include "update/boot_critical_check.h"

#include "core/clock.h"
#include "core/shell.h"
#include "logging/log.h"
#include "update/fetch_update_info.h"
#include "update/pending_update.h"
#include "update/stage_update.h"
#include "update/update_toasts.h"

namespace travalto {

QCoro::Task<> boot_critical_check(Shell& shell, std::shared_ptr<PendingUpdateCell> pending,
                                  StagedHandler on_staged) {
    if (!co_await shell.clock().sleep_for(boot_check_delay)) {
        co_return;
    }

    if (pending->read().installer_path) {
        co_return;
    }

    auto info = co_await fetch_update_info(shell.config(), shell.network());
    if (!info) {
        log_warn(
            QStringLiteral("Boot check info failed: %1").arg(QString::fromStdString(info.error())));
        co_return;
    }
    if (!(info->available && info->critical)) {
        log_info(QStringLiteral("Pas de maj critical en attente — pas de download silencieux"));
        co_return;
    }
    const QString announced =
        info->new_version ? QString::fromStdString(*info->new_version) : QStringLiteral("?");
    log_info(QStringLiteral("⚠ Mise à jour CRITICAL détectée : v%1 — téléchargement silencieux")
                 .arg(announced));

    auto staged = co_await stage_update(shell, StagingCaller::BootCriticalCheck);
    if (!staged) {
        log_warn(QStringLiteral("Boot critical check failed: %1")
                     .arg(QString::fromStdString(staged.error())));
        co_return;
    }
    if (!staged->has_value()) {
        co_return;
    }
    if (on_staged) {
        on_staged(shell, **staged);
    }
    notify_update_ready(**staged);
}

} // namespace travalto
