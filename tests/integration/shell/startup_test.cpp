// The real program started as a user starts it, inside its own X11 session.
#include "support/versions.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace travalto {
namespace {

using test::started_line;

// One run of the program, started by the constructor and ended at the latest by the destructor. A
// test that stops at a failed assertion therefore leaves no process behind, nor a window the next
// test could take for its own.
class Program {
public:
    explicit Program(
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        // The environment has to be in place before the start, as the process receives it then.
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(TRAVALTO_DESKTOP_BINARY), {});
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    // Reading empties the process's buffer, so what came before is kept and the whole output is
    // returned at each call. Polling for a line thus also finds one that arrived earlier.
    QString out() {
        stdout_ += QString::fromUtf8(process_.readAllStandardOutput());
        return stdout_;
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QString stdout_;
};

// The pattern is anchored at both ends, so a longer title that merely contains the name does not
// match. Gives an empty string if no window shows up in time.
QString main_window_id() {
    QStringList ids;
    test::wait_until([&] {
        ids = test::find_windows(QStringLiteral("^Travalto$"));
        return !ids.isEmpty();
    });
    return ids.value(0);
}

// The default data directory under HOME; it does not look at XDG_DATA_HOME.
QString log_file_path(const QProcessEnvironment& environment) {
    return environment.value(QStringLiteral("HOME")) +
           QStringLiteral("/.local/share/fr.travalto.desktop/logs/Travalto.log");
}

TEST(Startup, LogsTheStartLineToStdoutAndTheLogFile) {
    const auto environment = QProcessEnvironment::systemEnvironment();
    Program program(environment);
    ASSERT_TRUE(test::wait_until([&] { return program.out().contains(started_line); }))
        << program.out().toStdString();
    // The file gets its line from the log's writer, which may come after standard output.
    QString logged;
    // The file is opened anew at each poll; while it does not exist yet, its text counts as empty.
    EXPECT_TRUE(test::wait_until([&] {
        QFile log(log_file_path(environment));
        logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        return logged.contains(started_line);
    })) << logged.toStdString();
    for (const QString& line : logged.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.startsWith(QLatin1Char('['))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("[DEBUG]"))) << line.toStdString();
    }
}

TEST(Startup, WarnsOfEveryInheritedEngineSwitchItLeavesOut) {
    auto environment = QProcessEnvironment::systemEnvironment();
    // Three spellings of a switch, with "--", "/" and "-" in front. The last two have to be
    // reported, exactly as they were written, and `--lang=fr` has to pass without a warning.
    environment.insert(
        QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
        QStringLiteral("--lang=fr /Disable-Web-Security -use-fake-ui-for-media-stream"));
    Program program(environment);
    ASSERT_TRUE(test::wait_until([&] { return program.out().contains(started_line); }))
        << program.out().toStdString();
    const QString warned =
        QStringLiteral("[travalto_desktop][WARN] Option Chromium héritée ignorée : ");
    EXPECT_TRUE(program.out().contains(warned + QStringLiteral("/Disable-Web-Security\n")));
    EXPECT_TRUE(program.out().contains(warned + QStringLiteral("-use-fake-ui-for-media-stream\n")));
    EXPECT_FALSE(program.out().contains(warned + QStringLiteral("--lang=fr")));
}

TEST(Startup, OpensTheMainWindowCentredWithItsSizeAndMinimum) {
    Program program;
    const QString id = main_window_id();
    ASSERT_FALSE(id.isEmpty());
    // The 1920 x 1080 screen of the session has no panel: the work area is the whole screen.
    EXPECT_TRUE(test::wait_until([&] {
        // Centred: (1920 - 1440) / 2 = 240 and (1080 - 900) / 2 = 90.
        return test::x11_geometry(id) == QRect(240, 90, 1440, 900);
    })) << test::x11_geometry(id).x()
        << "," << test::x11_geometry(id).y();
    const QString hints = test::x11_property(id, QStringLiteral("WM_NORMAL_HINTS"));
    EXPECT_TRUE(hints.contains(QLatin1String("program specified minimum size: 1024 by 700")))
        << hints.toStdString();

    // Asks for less than the minimum, which the window manager enforces from the hints read above.
    // The sync comes before the geometry is read, so that the request has been dealt with.
    test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), id,
                                               QStringLiteral("600"), QStringLiteral("400")});
    ASSERT_TRUE(test::window_manager_sync());
    const QRect shrunk = test::x11_geometry(id);
    EXPECT_GE(shrunk.width(), 1024);
    EXPECT_GE(shrunk.height(), 700);
}

TEST(Startup, ClosingTheLastWindowEndsTheProcessWithZero) {
    Program program;
    ASSERT_TRUE(test::wait_until([&] { return program.out().contains(started_line); }));
    // The window must exist before it can be closed. `wmctrl -c` asks it to close as its title bar
    // would, so the program ends by its own path and not by a signal.
    ASSERT_FALSE(main_window_id().isEmpty());
    test::run_tool(QStringLiteral("wmctrl"), {QStringLiteral("-c"), QStringLiteral("Travalto")});
    ASSERT_TRUE(program.process().waitForFinished(15000));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
}

TEST(Startup, AnUnopenableLogIsFatalWithItsMessage) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A plain file where the data directory should be: the log directory cannot be made.
    QFile blocker(home.path() + QStringLiteral("/.local"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // Otherwise an inherited value would lead the data directory away from the blocking file.
    environment.remove(QStringLiteral("XDG_DATA_HOME"));

    Program program(environment);
    ASSERT_TRUE(program.process().waitForFinished(30000));
    const QString err = QString::fromUtf8(program.process().readAllStandardError());
    // The process ends by a signal and not with an exit code, after writing its message to
    // standard error.
    EXPECT_EQ(program.process().exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(
        err.contains(QLatin1String("Erreur fatale au lancement de Travalto: log: cannot create ")))
        << err.toStdString();
    EXPECT_FALSE(program.out().contains(started_line));
}

} // namespace
} // namespace travalto
