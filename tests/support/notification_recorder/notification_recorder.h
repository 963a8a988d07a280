#pragma once

#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <vector>

namespace travalto::test {

// A desktop notification service that shows nothing: it appends every
// notification it receives to a file, one JSON object per line.
class NotificationRecorder : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Holding replies: every answer to Notify waits for release_replies(), or at most
    // `hold_limit_ms`, which stays below the bus's 25 s call timeout so that a caller
    // waiting for its answer gets it (and is seen to have waited) rather than timing out.
    NotificationRecorder(const QString& output_path, bool hold_replies, int hold_limit_ms);
    bool opened() const { return output_.isOpen(); }
    std::size_t held_replies() const { return held_.size(); }
    void release_replies();
    // The user's click on a notification's action ("default": the notification itself).
    void invoke(uint id, const QString& action);
    const std::vector<uint>& closed() const { return closed_; }

public slots:
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expire_timeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version);
    void CloseNotification(uint id);

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& action_key);

private:
    void release(uint id);

    QFile output_;
    bool hold_replies_;
    int hold_limit_ms_;
    uint last_id_ = 0;
    std::map<uint, QDBusMessage> held_;
    std::vector<uint> closed_; // by CloseNotification
};

// The test's handle on the recorder, on a path and interface of its own.
class RecorderControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "fr.travalto.test.NotificationRecorder")
public:
    explicit RecorderControl(NotificationRecorder& recorder)
        : recorder_(recorder) {}

public slots:
    // Answers to Notify held so far. Asked on the connection that sent the notifications,
    // it is answered after them: the bus keeps one sender's messages in order.
    uint HeldReplies() const { return static_cast<uint>(recorder_.held_replies()); }
    void ReleaseReplies() { recorder_.release_replies(); }
    void Invoke(uint id, const QString& action) { recorder_.invoke(id, action); }
    QList<uint> Closed() const { return {recorder_.closed().begin(), recorder_.closed().end()}; }

private:
    NotificationRecorder& recorder_;
};

} // namespace travalto::test
