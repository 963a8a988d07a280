#include "platform/installer_start.h"

#include <QDir>

#include <windows.h>

#include <string>

namespace travalto {

namespace {

// The system's own text for an error code, without the line break it ends with; the file it names
// as "%1" (for instance "%1 is not a valid Win32 application.") is the installer.
QString system_error_text(DWORD code, const QString& path) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = length != 0
                       ? QString::fromWCharArray(buffer, static_cast<qsizetype>(length)).trimmed()
                       : QStringLiteral("code %1").arg(code);
    ::LocalFree(buffer);
    return text.replace(QStringLiteral("%1"), QDir::toNativeSeparators(path));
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
