#include "platform/installer_start.h"

#include "platform/windows_error.h"

#include <QDir>

#include <windows.h>

#include <string>

namespace travalto {

namespace {

// The system's own text for an error code; the file it names as "%1" (for instance "%1 is not a
// valid Win32 application.") is the installer.
QString system_error_text(DWORD code, const QString& path) {
    return QString::fromStdString(windows_error_text(code))
        .replace(QStringLiteral("%1"), QDir::toNativeSeparators(path));
}

} // namespace

// Started directly, without the elevation prompt QProcess would fall back to.
std::optional<QString> start_silent_installer(const QString& path) {
    const std::wstring program = path.toStdWString();
    std::wstring command_line = L"\"" + program + L"\" /S";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                          DETACHED_PROCESS, nullptr, nullptr, &startup, &process)) {
        return system_error_text(::GetLastError(), path);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return std::nullopt;
}

} // namespace travalto
