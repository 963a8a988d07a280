#include "platform/instance_place.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace travalto {

// Named pipes are machine-wide: the pipe's name carries a digest of the user's own
// local application-data folder.
InstancePlace instance_place(const QString& identifier) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QLatin1Char('/') + identifier;
    QDir().mkpath(data);
    const QByteArray digest =
        QCryptographicHash::hash(data.toLower().toUtf8(), QCryptographicHash::Sha256).toHex();
    return {data + QStringLiteral("/instance.lock"),
            identifier + QLatin1Char('-') + QString::fromLatin1(digest.left(32))};
}

} // namespace travalto
