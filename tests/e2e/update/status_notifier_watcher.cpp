#include "status_notifier_watcher.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace travalto::test {

bool StatusNotifierWatcher::start() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                  QDBusConnection::ExportAllProperties) &&
           bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    // An item gives either its bus name or its object path; the sender is the bus name.
    const QString name = service.startsWith(QLatin1Char('/')) ? message().service() : service;
    items_ << name;
    emit StatusNotifierItemRegistered(name);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {}

} // namespace travalto::test
