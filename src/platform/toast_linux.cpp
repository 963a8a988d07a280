#include "platform/toast.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace travalto {

void show_toast(const QString& title, const QString& body) {
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const uint replaces_id = 0;
    const int default_timeout = -1;
    notify << QStringLiteral("Travalto") << replaces_id << QString() << title << body
           << QStringList() << QVariantMap() << default_timeout;
    // Sent without waiting: the reply, or the error of a missing service, is dropped.
    QDBusConnection::sessionBus().send(notify);
}

void use_tray_icon_for_toasts(QSystemTrayIcon*) {}

} // namespace travalto
