#include "platform/instance_place.h"

#include <QDir>
#include <QStandardPaths>

namespace travalto {

// The runtime directory belongs to the user's login session and is private to the user.
InstancePlace instance_place(const QString& identifier) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(runtime);
    return {runtime + QLatin1Char('/') + identifier + QStringLiteral(".lock"),
            runtime + QLatin1Char('/') + identifier + QStringLiteral(".sock")};
}

} // namespace travalto
