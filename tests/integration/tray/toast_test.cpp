// Toasts as the session's notification service receives them: a recording
// service owns org.freedesktop.Notifications on the test's own session bus.
#include "platform/toast.h"
#include "support/notification_sync.h"
#include "support/toast_recorder.h"
#include "support/wait.h"
#include "update/update_toasts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace travalto {
namespace {

using test::ToastRecorder;

nlohmann::json toast(const std::string& summary, const std::string& body) {
    return {{"app_name", "Travalto"}, {"summary", summary}, {"body", body}};
}

TEST(UpdateToasts, ReachTheNotificationServiceWithTheirExactTexts) {
    ToastRecorder recorder;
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
    ToastRecorder recorder({QStringLiteral("--hold-replies")});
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
        ToastRecorder gone;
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

    ToastRecorder recorder;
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
