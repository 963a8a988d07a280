#include "notification_recorder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace travalto::test {

NotificationRecorder::NotificationRecorder(const QString& output_path, bool hold_replies,
                                           int hold_limit_ms)
    : output_(output_path)
    , hold_replies_(hold_replies)
    , hold_limit_ms_(hold_limit_ms) {
    if (!output_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qFatal("cannot open %s", qPrintable(output_path));
    }
}

uint NotificationRecorder::Notify(const QString& app_name, uint replaces_id, const QString&,
                                  const QString& summary, const QString& body,
                                  const QStringList& actions, const QVariantMap& hints, int) {
    const uint id = replaces_id != 0 ? replaces_id : ++last_id_;
    nlohmann::json line = {{"app_name", app_name.toStdString()},
                           {"summary", summary.toStdString()},
                           {"body", body.toStdString()},
                           {"id", id},
                           {"replaces_id", replaces_id},
                           {"has_image", hints.contains(QStringLiteral("image-data"))}};
    for (const QString& action : actions) {
        line["actions"].push_back(action.toStdString());
    }
    output_.write(QByteArray::fromStdString(line.dump() + "\n"));
    output_.flush();
    if (hold_replies_) {
        setDelayedReply(true);
        held_.emplace(id, message().createReply(id));
        QTimer::singleShot(hold_limit_ms_, this, [this, id] { release(id); });
    }
    return id;
}

void NotificationRecorder::release(uint id) {
    if (const auto held = held_.find(id); held != held_.end()) {
        QDBusConnection::sessionBus().send(held->second);
        held_.erase(held);
    }
}

void NotificationRecorder::release_replies() {
    while (!held_.empty()) {
        release(held_.begin()->first);
    }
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
    closed_.push_back(id);
    emit NotificationClosed(id, 3);
}

void NotificationRecorder::invoke(uint id, const QString& action) {
    emit ActionInvoked(id, action);
}

} // namespace travalto::test
