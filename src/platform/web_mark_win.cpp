#include "platform/web_mark.h"

#include <QDir>

#include <windows.h>

#include <string>

namespace travalto {

namespace {

QByteArray written_address(const QUrl& url) {
    // A data: address holds the file itself; the system writes an unknown place on the Internet so.
    if (!url.isValid() || url.scheme() == QLatin1String("data")) {
        return QByteArrayLiteral("about:internet");
    }
    return url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

// Zone 3: the Internet. Lines end with CR LF.
QByteArray zone_identifier(const QUrl& from, const QUrl& referrer) {
    QByteArray text = QByteArrayLiteral("[ZoneTransfer]\r\nZoneId=3\r\n");
    if (referrer.isValid() && !referrer.isEmpty()) {
        text += "ReferrerUrl=" + written_address(referrer) + "\r\n";
    }
    text += "HostUrl=" + written_address(from) + "\r\n";
    return text;
}

// The stream's name in the form that takes paths longer than MAX_PATH (260): a downloads folder
// deep in the user's profile and a name of 255 characters go beyond it.
std::wstring stream_name(const QString& path) {
    std::wstring name = QDir::toNativeSeparators(QDir::cleanPath(path)).toStdWString();
    if (name.starts_with(L"\\\\?\\")) {
        // Already in that form.
    } else if (name.starts_with(L"\\\\")) {
        name = L"\\\\?\\UNC\\" + name.substr(2);
    } else if (name.size() > 2 && name[1] == L':') {
        name = L"\\\\?\\" + name;
    }
    return name + L":Zone.Identifier";
}

Result<void> system_failure(const QString& path) {
    const DWORD code = ::GetLastError();
    return fail(QStringLiteral("%1:Zone.Identifier : %2")
                    .arg(QDir::toNativeSeparators(path), qt_error_string(static_cast<int>(code)))
                    .toStdString());
}

} // namespace

Result<void> mark_as_downloaded(const QString& path, const QUrl& from, const QUrl& referrer) {
    const QByteArray text = zone_identifier(from, referrer);
    const HANDLE stream = ::CreateFileW(stream_name(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (stream == INVALID_HANDLE_VALUE) {
        return system_failure(path);
    }
    DWORD written = 0;
    const bool complete =
        ::WriteFile(stream, text.constData(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == static_cast<DWORD>(text.size());
    Result<void> result = complete ? Result<void>() : system_failure(path);
    ::CloseHandle(stream);
    return result;
}

} // namespace travalto
