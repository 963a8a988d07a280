#include "platform/installer_start.h"

#include <QProcess>
#include <QRegularExpression>

namespace travalto {

std::optional<QString> start_silent_installer(const QString& path) {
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

} // namespace travalto
