#pragma once

#include <QDBusContext>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace travalto::test {

// A desktop notification service that shows nothing: it appends every
// notification it receives to a file, one JSON object per line.
class NotificationRecorder : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // A positive reply delay holds every answer to Notify that long.
    NotificationRecorder(const QString& output_path, int reply_delay_ms);
    bool opened() const { return output_.isOpen(); }

public slots:
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expire_timeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version);
    void CloseNotification(uint id);

signals:
    void NotificationClosed(uint id, uint reason);

private:
    QFile output_;
    int reply_delay_ms_;
    uint last_id_ = 0;
};

} // namespace travalto::test
