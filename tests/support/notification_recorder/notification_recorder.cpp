#include "notification_recorder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace travalto::test {

NotificationRecorder::NotificationRecorder(const QString& output_path, int reply_delay_ms)
    : output_(output_path)
    , reply_delay_ms_(reply_delay_ms) {
    output_.open(QIODevice::WriteOnly | QIODevice::Append);
}

uint NotificationRecorder::Notify(const QString& app_name, uint, const QString&,
                                  const QString& summary, const QString& body, const QStringList&,
                                  const QVariantMap&, int) {
    const nlohmann::json line = {{"app_name", app_name.toStdString()},
                                 {"summary", summary.toStdString()},
                                 {"body", body.toStdString()}};
    output_.write(QByteArray::fromStdString(line.dump() + "\n"));
    output_.flush();
    const uint id = ++last_id_;
    if (reply_delay_ms_ > 0) {
        setDelayedReply(true);
        QTimer::singleShot(reply_delay_ms_, this,
                           [reply = message().createReply(id),
                            connection = connection()]() mutable { connection.send(reply); });
    }
    return id;
}

QStringList NotificationRecorder::GetCapabilities() {
    return {QStringLiteral("body")};
}

QString NotificationRecorder::GetServerInformation(QString& vendor, QString& version,
                                                   QString& spec_version) {
    vendor = QStringLiteral("travalto-tests");
    version = QStringLiteral("1.0");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("notification-recorder");
}

void NotificationRecorder::CloseNotification(uint id) {
    emit NotificationClosed(id, 3);
}

} // namespace travalto::test
