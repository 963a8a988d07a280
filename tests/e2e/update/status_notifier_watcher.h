#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>

namespace travalto::test {

// The panel side of the desktop's tray protocol: with this service on the
// session bus, Qt programs publish their tray icon and its menu over D-Bus,
// where a test can read the menu and choose an item as a panel would.
class StatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
    Q_PROPERTY(int ProtocolVersion READ protocol_version)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    // Owns org.kde.StatusNotifierWatcher on the session bus; false if it cannot.
    bool start();

    bool host_registered() const { return true; }
    int protocol_version() const { return 0; }
    // Bus names of the registered items.
    QStringList items() const { return items_; }

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

} // namespace travalto::test
