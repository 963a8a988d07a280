#include "update/apply_update.h"

#include "logging/log.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "update/pending_update.h"

#include <QDir>

#include <chrono>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QProcess>
#include <QRegularExpression>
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

#ifdef Q_OS_WIN
// The system's own text for an error code, without the line break it ends with.
QString system_error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = length != 0
                       ? QString::fromWCharArray(buffer, static_cast<qsizetype>(length)).trimmed()
                       : QStringLiteral("code %1").arg(code);
    ::LocalFree(buffer);
    return text;
}

// The installer is per-user: it is started directly, without a console and without the
// elevation prompt QProcess would fall back to, and the program does not wait for it.
std::optional<QString> start_installer(const QString& path) {
    const std::wstring program = path.toStdWString();
    std::wstring command_line = L"\"" + program + L"\" /S";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                          DETACHED_PROCESS, nullptr, nullptr, &startup, &process)) {
        return system_error_text(::GetLastError());
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return std::nullopt;
}
#else
std::optional<QString> start_installer(const QString& path) {
    QProcess installer;
    installer.setProgram(path);
    installer.setArguments({QStringLiteral("/S")});
    if (!installer.startDetached()) {
        // Qt prefixes the system's text with the failing call ("execv: No such file or directory").
        static const QRegularExpression call_prefix(QStringLiteral("^[A-Za-z_]+: "));
        return installer.errorString().remove(call_prefix);
    }
    return std::nullopt;
}
#endif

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

    emit shell.installer_launching();
    if (const std::optional<QString> error = start_installer(path)) {
        emit shell.installer_not_launched();
        log_error(QStringLiteral("Impossible de lancer l'installeur : %1").arg(*error));
        co_return;
    }
    shell.setProperty(launched_property, true);
    log_info(QStringLiteral("Installeur lancé, sortie de l'app"));
    co_await shell.clock().sleep_for(exit_delay);
    shell.request_exit(0);
}

} // namespace travalto
