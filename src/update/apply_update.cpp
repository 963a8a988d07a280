#include "update/apply_update.h"

#include "logging/log.h"
#include "shell/clock.h"
#include "shell/pending_update.h"
#include "shell/shell.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace travalto {
namespace {

constexpr auto exit_delay = std::chrono::milliseconds(200);

// Set once an installer runs: the program is on its way out, and a second
// choice of the apply item in those 200 ms must not start a second installer.
constexpr const char* launched_property = "travalto_installer_launched";

QString to_qstring(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

// Qt prefixes the system's text with the failing call ("execv: No such file or directory").
QString os_error_text(QString error) {
#ifndef Q_OS_WIN
    static const QRegularExpression call_prefix(QStringLiteral("^[A-Za-z_]+: "));
    error.remove(call_prefix);
#endif
    return error;
}

} // namespace

QCoro::Task<> apply_update(Shell& shell) {
    if (shell.property(launched_property).toBool()) {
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

    QProcess installer;
    installer.setProgram(path);
    installer.setArguments({QStringLiteral("/S")});
#ifdef Q_OS_WIN
    installer.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= DETACHED_PROCESS; });
#endif
    if (!installer.startDetached()) {
        log_error(QStringLiteral("Impossible de lancer l'installeur : %1")
                      .arg(os_error_text(installer.errorString())));
        co_return;
    }
    shell.setProperty(launched_property, true);
    log_info(QStringLiteral("Installeur lancé, sortie de l'app"));
    co_await shell.clock().sleep_for(exit_delay);
    shell.request_exit(0);
}

} // namespace travalto
