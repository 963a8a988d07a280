#include "update/apply_update.h"

#include "core/clock.h"
#include "core/shell.h"
#include "logging/log.h"
#include "platform/installer_start.h"
#include "update/installer_launch.h"
#include "update/pending_update.h"

#include <QDir>

#include <chrono>
#include <optional>

namespace travalto {
namespace {

constexpr auto exit_delay = std::chrono::milliseconds(200);

QString to_qstring(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

} // namespace

QCoro::Task<> apply_update(Shell& shell) {
    InstallerLaunch& launch = installer_launch(shell);
    if (launch.launched) {
        co_return;
    }
    const std::shared_ptr<PendingUpdateCell> pending = shell.state<PendingUpdateCell>();
    const PendingUpdate staged = pending ? pending->read() : PendingUpdate{};
    if (!staged.installer_path) {
        log_warn(QStringLiteral("Apply update appelé mais aucune update en attente"));
        co_return;
    }
    const QString path = to_qstring(*staged.installer_path);
    log_info(QStringLiteral("Lancement de l'installeur silencieux : %1").arg(path));

    emit launch.launching();
    if (const std::optional<QString> error = start_silent_installer(path)) {
        emit launch.not_launched();
        log_error(QStringLiteral("Impossible de lancer l'installeur : %1").arg(*error));
        co_return;
    }
    launch.launched = true;
    log_info(QStringLiteral("Installeur lancé, sortie de l'app"));
    if (co_await shell.clock().sleep_for(exit_delay)) {
        shell.request_exit(0);
    }
}

} // namespace travalto
