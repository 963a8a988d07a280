// Toasts as the session's notification service receives them: a recording
// service owns org.freedesktop.Notifications on the test's own session bus.
#include "platform/toast.h"
#include "support/notification_sync.h"
#include "support/wait.h"
#include "update/update_toasts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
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

private:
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

TEST(Toasts, DoNotWaitForASlowNotificationService) {
    Recorder recorder({QStringLiteral("--reply-delay-ms"), QStringLiteral("8000")});
    ASSERT_TRUE(recorder.ready());

    QElapsedTimer clock;
    clock.start();
    show_toast(QStringLiteral("premier"), QStringLiteral("un"));
    show_toast(QStringLiteral("second"), QStringLiteral("deux"));
    EXPECT_LT(clock.elapsed(), 500);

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
    QElapsedTimer clock;
    clock.start();
    notify_update_ready("0.1.23");
    EXPECT_LT(clock.elapsed(), 500);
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
