/*
 * Makes a blocking GetServerInformation call on the session bus and reports whether a normal reply
 * came back; an error, such as a missing service, gives false.
 */
#include "support/notification_sync.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace travalto::test {

bool notification_service_sync() {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

} // namespace travalto::test
