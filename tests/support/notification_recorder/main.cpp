// Owns org.freedesktop.Notifications on the session bus and records what it is sent.
//   notification_recorder <output.jsonl> [--reply-delay-ms N]
// Prints "ready" on standard output once the name is owned.
#include "notification_recorder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: notification_recorder <output.jsonl> [--reply-delay-ms N]\n");
        return 2;
    }
    int delay_ms = 0;
    if (const qsizetype option = args.indexOf(QStringLiteral("--reply-delay-ms"));
        option > 0 && option + 1 < args.size()) {
        delay_ms = args.at(option + 1).toInt();
    }

    travalto::test::NotificationRecorder recorder(args.at(1), delay_ms);
    if (!recorder.opened()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "cannot own org.freedesktop.Notifications: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
