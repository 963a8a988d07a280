// Owns org.freedesktop.Notifications on the session bus and records what it is sent.
//   notification_recorder <output.jsonl> [--hold-replies]
// Prints "ready" on standard output once the name is owned. With --hold-replies, every
// answer to Notify waits for the ReleaseReplies call of the control object at /recorder.
#include "notification_recorder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: notification_recorder <output.jsonl> [--hold-replies]\n");
        return 2;
    }
    const bool hold_replies = args.contains(QStringLiteral("--hold-replies"));
    const int hold_limit_ms = 15000;

    travalto::test::NotificationRecorder recorder(args.at(1), hold_replies, hold_limit_ms);
    travalto::test::RecorderControl control(recorder);
    if (!recorder.opened()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerObject(QStringLiteral("/recorder"), &control,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "cannot own org.freedesktop.Notifications: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
