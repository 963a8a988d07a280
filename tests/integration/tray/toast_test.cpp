// Toasts as the session's notification service receives them: a recording
// service owns org.freedesktop.Notifications on the test's own session bus.
#include "platform/toast.h"
#include "support/notification_sync.h"
#include "support/wait.h"
#include "update/update_toasts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace travalto {
namespace {

class Recorder {
public:
    explicit Recorder(const QStringList& options = {}) {
        path_ = dir_.filePath(QStringLiteral("toasts.jsonl"));
        process_.start(QStringLiteral(NOTIFICATION_RECORDER), QStringList{path_} + options);
        ready_ = test::wait_until(
            [&] {
                output_ += process_.readAllStandardOutput();
                return output_.contains("ready\n");
            },
            std::chrono::seconds(10));
    }
    ~Recorder() { stop(); }

    bool ready() const { return ready_; }
    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    std::vector<nlohmann::json> toasts() const {
        std::vector<nlohmann::json> lines;
        QFile file(path_);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.isEmpty()) {
                    lines.push_back(nlohmann::json::parse(line.toStdString(), nullptr, false));
                }
            }
        }
        return lines;
    }
    bool wait_for(std::size_t count) const {
        return test::wait_until([&] { return toasts().size() >= count; }, std::chrono::seconds(10));
    }
    // With --hold-replies: the answers to Notify it still holds, and their release.
    uint held_replies() const {
        const QDBusMessage answer = QDBusConnection::sessionBus().call(control("HeldReplies"));
        return answer.arguments().value(0).toUInt();
    }
    void release_replies() const { QDBusConnection::sessionBus().call(control("ReleaseReplies")); }

private:
    static QDBusMessage control(const char* method) {
        return QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/recorder"),
            QStringLiteral("fr.travalto.test.NotificationRecorder"), QString::fromLatin1(method));
    }

    QTemporaryDir dir_;
    QString path_;
    QProcess process_;
    QByteArray output_;
    bool ready_ = false;
};

nlohmann::json toast(const std::string& summary, const std::string& body) {
    return {{"app_name", "Travalto"}, {"summary", summary}, {"body", body}};
}

TEST(UpdateToasts, ReachTheNotificationServiceWithTheirExactTexts) {
    Recorder recorder;
    ASSERT_TRUE(recorder.ready());

    notify_update_ready("0.1.23");
    notify_update_already_staged("0.1.24");
    notify_up_to_date("0.1.22");

    ASSERT_TRUE(recorder.wait_for(3));
    const std::vector<nlohmann::json> expected{
        toast("Travalto · mise à jour prête",
              "La v0.1.23 est téléchargée. Clic droit sur l'icône Travalto dans la barre des "
              "tâches → « Redémarrer pour appliquer »."),
        toast("Travalto · mise à jour déjà prête",
              "La v0.1.24 a déjà été téléchargée. Cliquez sur l'icône Travalto dans la barre des "
              "tâches pour l'appliquer."),
        toast("Travalto · à jour", "Vous utilisez la dernière version (v0.1.22)."),
    };
    EXPECT_EQ(recorder.toasts(), expected);
}

TEST(Toasts, DoNotWaitForTheNotificationServicesAnswer) {
    Recorder recorder({QStringLiteral("--hold-replies")});
    ASSERT_TRUE(recorder.ready());

    show_toast(QStringLiteral("premier"), QStringLiteral("un"));
    show_toast(QStringLiteral("second"), QStringLiteral("deux"));
    // Both calls are back and the service still holds both answers: neither call waited.
    // The question follows the toasts on this connection, so the service has them both.
    EXPECT_EQ(recorder.held_replies(), 2u);
    recorder.release_replies();

    ASSERT_TRUE(recorder.wait_for(2));
    EXPECT_EQ(recorder.toasts().at(1), toast("second", "deux"));
}

TEST(Toasts, AreDroppedWhenNoServiceListensAndWorkOnceOneDoes) {
    {
        Recorder gone;
        ASSERT_TRUE(gone.ready());
        gone.stop();
    }
    ASSERT_TRUE(test::wait_until([] {
        return !QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications"));
    }));
    notify_update_ready("0.1.23");
    // A call to the bus behind the toast: the bus has dealt with the toast before it answers.
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.Notifications")));

    Recorder recorder;
    ASSERT_TRUE(recorder.ready());
    notify_up_to_date("0.1.22");
    ASSERT_TRUE(recorder.wait_for(1));
    ASSERT_TRUE(test::notification_service_sync());
    EXPECT_EQ(recorder.toasts(),
              std::vector<nlohmann::json>{
                  toast("Travalto · à jour", "Vous utilisez la dernière version (v0.1.22).")});
}

} // namespace
} // namespace travalto
