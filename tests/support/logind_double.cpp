#include "support/logind_double.h"

#include <QDBusMessage>
#include <QString>
#include <QVariant>

namespace travalto::test {

namespace {

const QString connection_name = QStringLiteral("travalto-logind-double");

} // namespace

LogindDouble::LogindDouble()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_name)) {
    ready_ = bus_.isConnected() && bus_.registerService(QStringLiteral("org.freedesktop.login1"));
}

LogindDouble::~LogindDouble() {
    bus_.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(connection_name);
}

void LogindDouble::sleep_and_wake() {
    for (const bool going_to_sleep : {true, false}) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << going_to_sleep;
        bus_.send(signal);
    }
}

} // namespace travalto::test
