#include "update/installer_writer.h"

#include <QSaveFile>

namespace travalto {

Result<void> write_installer(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // The staged file must never point at something other than the verified bytes.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(file.errorString().toStdString());
    }
    if (file.write(bytes) != bytes.size()) {
        return fail(file.errorString().toStdString());
    }
#ifndef Q_OS_WIN
    if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                             QFileDevice::ExeOther)) {
        return fail(file.errorString().toStdString());
    }
#endif
    if (!file.commit()) {
        return fail(file.errorString().toStdString());
    }
    return {};
}

} // namespace travalto
