// Faults injected into the real program, started as a user starts it, against the server
// double: a download cut off, the program killed while it stages, folders it cannot write,
// starts racing each other. Each says what the user sees and what is kept.
#include "support/desktop_program.h"

#include "support/versions.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace travalto {
namespace {

using namespace std::chrono_literals;

test::DemoServer*& server = test::desktop_server;

const QString installer_name =
    QStringLiteral("Travalto_Update_v%1.exe").arg(QString::fromStdString(test::next_version()));

// The update files in a temporary folder: staged installers and partial ones.
QStringList update_files(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("Travalto_Update_v*")},
                               QDir::Files | QDir::Hidden | QDir::System);
}

QStringList partial_files(const QString& dir) {
    static const QRegularExpression partial(QStringLiteral(R"(\.exe\.[0-9a-f]{16}$)"));
    return update_files(dir).filter(partial);
}

QProcessEnvironment temp_dir_environment(const QString& dir) {
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("TMPDIR"), dir);
    return extra;
}

// Starts the program in a mount namespace of its own (as root of a user namespace of its own,
// so that no privilege is needed) after `mount_script` has run there with "$1" = `folder`.
void start_with_own_mounts(QProcess& program, const QProcessEnvironment& environment,
                           const QString& mount_script, const QString& folder) {
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral("unshare"),
                  {QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                   QStringLiteral("sh"), QStringLiteral("-c"),
                   mount_script + QStringLiteral(" && exec \"$2\""), QStringLiteral("sh"), folder,
                   QStringLiteral(TEST_HOST)});
    program.waitForStarted();
}

// The server stops answering in the middle of the installer: the boot check logs the
// client's text, nothing is staged, no partial file stays; a later check stages and launches.
TEST(ProgramFaults, AnInstallerDownloadCutOffStagesNothingAndALaterCheckWorks) {
    server->reset();
    server->set(
        {{"info", {{"fields", {{"critical", true}}}}}, {"download", {{"drop_connection", true}}}});
    QTemporaryDir temp;
    test::DesktopData data;
    test::DesktopProgram program(data, *server, temp_dir_environment(temp.path()));
    const QString failed = QStringLiteral("[travalto_desktop][WARN] Boot critical check failed: ");
    ASSERT_TRUE(program.wait_for_line(failed)) << program.out().toStdString();
    const QString line =
        program.out().mid(program.out().indexOf(failed)).section(QLatin1Char('\n'), 0, 0);
    std::printf("what the log keeps: %s\n", qPrintable(line));
    EXPECT_GT(line.size(), failed.size());
    EXPECT_EQ(update_files(temp.path()), QStringList());
    EXPECT_FALSE(program.out().contains(QStringLiteral("Critical update downloaded")));

    server->set({{"download", {{"drop_connection", false}}},
                 {"crm", {{"run", "download_and_install_update"}}}});
    ASSERT_TRUE(test::sign_in(program, *server)) << program.out().toStdString();
    ASSERT_TRUE(program.wait_for_line(
        QStringLiteral("[travalto_desktop][INFO] Installeur lancé, sortie de l'app")))
        << program.out().toStdString();
    server->set({{"crm", {{"run", nullptr}}}});
    ASSERT_TRUE(program.wait_for_exit());
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_EQ(update_files(temp.path()), QStringList{installer_name});
}

// SIGKILL in the middle of a slow download, twice: the installer's name never holds a partial
// file, and each start removes what the killed run left, so nothing piles up.
TEST(ProgramFaults, KilledWhileStagingLeavesNothingThatCouldBeLaunchedNorGrowingLitter) {
    server->reset();
    server->set({{"info", {{"fields", {{"critical", true}}}}},
                 {"download", {{"chunk_delay_ms", 300}, {"pad_to_bytes", 8 << 20}}}});
    QTemporaryDir temp;
    test::DesktopData data;
    QStringList left_by_earlier_run;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        test::DesktopProgram program(data, *server, temp_dir_environment(temp.path()));
        // The new run's own download, once the earlier one's leftover has gone.
        QStringList own;
        ASSERT_TRUE(test::wait_until(
            [&] {
                own = partial_files(temp.path());
                for (const QString& earlier : left_by_earlier_run) {
                    own.removeAll(earlier);
                }
                return !own.isEmpty() && QFileInfo(temp.filePath(own.front())).size() > 0;
            },
            60s))
            << update_files(temp.path()).join(',').toStdString() << program.out().toStdString();
        EXPECT_TRUE(test::wait_until([&] { return partial_files(temp.path()) == own; }))
            << "the earlier run's partial file stayed: "
            << update_files(temp.path()).join(',').toStdString();
        program.process().kill();
        ASSERT_TRUE(program.wait_for_exit());
        EXPECT_FALSE(QFileInfo::exists(temp.filePath(installer_name)));
        left_by_earlier_run = partial_files(temp.path());
    }

    server->reset(); // nothing critical: the next start stages nothing
    test::DesktopProgram program(data, *server, temp_dir_environment(temp.path()));
    ASSERT_TRUE(program.wait_for_line(
        QStringLiteral("Pas de maj critical en attente — pas de download silencieux")))
        << program.out().toStdString();
    EXPECT_EQ(update_files(temp.path()), QStringList());
}

// The temporary folder is a disk of 1 MiB that the installer overfills: the boot check logs the
// system's text, no part of the installer stays, and the program goes on.
TEST(ProgramFaults, AFullDiskDuringTheInstallerDownloadStagesNothingAndTheProgramGoesOn) {
    server->reset();
    server->set(
        {{"info", {{"fields", {{"critical", true}}}}}, {"download", {{"pad_to_bytes", 4 << 20}}}});
    QTemporaryDir temp;
    test::DesktopData data;
    QProcess program;
    auto environment = data.environment(*server);
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    start_with_own_mounts(program, environment,
                          QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$1\""), temp.path());
    ASSERT_EQ(program.state(), QProcess::Running);
    QString out;
    const QString failed = QStringLiteral(
        "[travalto_desktop][WARN] Boot critical check failed: No space left on device\n");
    EXPECT_TRUE(test::wait_until(
        [&] {
            out += QString::fromUtf8(program.readAllStandardOutput());
            return out.contains(failed) || program.state() == QProcess::NotRunning;
        },
        60s))
        << out.toStdString();
    EXPECT_TRUE(out.contains(failed)) << out.toStdString();
    // The folder as the program sees it, through its own mounts.
    const QString seen =
        QStringLiteral("/proc/%1/root%2").arg(program.processId()).arg(temp.path());
    EXPECT_EQ(update_files(seen), QStringList());
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_TRUE(QFile(seen + QStringLiteral("/probe")).open(QIODevice::WriteOnly))
        << "the 1 MiB disk was not freed";
    program.kill();
    program.waitForFinished();
}

// A folder the program needs is read-only at start (a read-only bind mount in a mount
// namespace of the program's own, which binds root as well): the start ends on the fatal
// path with its message, or the program works; it never hangs.
TEST(ProgramFaults, AReadOnlyFolderAtStartIsFatalOrWorksNeverAHang) {
    struct Case {
        const char* folder; // under the desktop data's root
        bool fatal;
        const char* message; // on standard error when fatal
    };
    const Case cases[] = {
        {"data", true, "Erreur fatale au lancement de Travalto: log: cannot create "},
        {"data/fr.travalto.desktop/logs", true, "Erreur fatale au lancement de Travalto: log: "},
        {"cache", false, ""},
        {"data/fr.travalto.desktop/QtWebEngine", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        test::DesktopData data;
        const QString root =
            QFileInfo(data.log_file()).absolutePath() + QStringLiteral("/../../..");
        const QString folder = QDir::cleanPath(root + QLatin1Char('/') + c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (folder.endsWith(QStringLiteral("/logs"))) { // a log of an earlier run, read-only now
            QFile earlier(folder + QStringLiteral("/Travalto.log"));
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        }
        QProcess program;
        start_with_own_mounts(program, data.environment(*server),
                              QStringLiteral("mount --bind -o ro \"$1\" \"$1\""), folder);
        ASSERT_EQ(program.state(), QProcess::Running);
        QString out;
        const bool settled = test::wait_until(
            [&] {
                out += QString::fromUtf8(program.readAllStandardOutput());
                return program.state() == QProcess::NotRunning || out.contains(test::started_line);
            },
            60s);
        const QString err = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(settled) << "neither ended nor started: " << err.toStdString();
        if (c.fatal) {
            EXPECT_EQ(program.state(), QProcess::NotRunning);
            EXPECT_NE(program.exitCode(), 0);
            EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
        } else {
            EXPECT_TRUE(out.contains(test::started_line)) << err.toStdString();
            EXPECT_EQ(program.state(), QProcess::Running);
        }
        program.kill();
        program.waitForFinished();
    }
}

// Three starts at once, before the first has claimed the session: one instance, the other two
// hand over and end with 0 within the bound.
TEST(ProgramFaults, ThreeStartsAtOnceMakeOneInstance) {
    server->reset();
    test::DesktopData data;
    std::vector<std::unique_ptr<test::DesktopProgram>> starts;
    for (int i = 0; i < 3; ++i) {
        starts.push_back(std::make_unique<test::DesktopProgram>(data, *server));
    }
    int running = 0;
    int handed_over = 0;
    ASSERT_TRUE(test::wait_until(
        [&] {
            running = handed_over = 0;
            for (auto& start : starts) {
                if (start->process().state() == QProcess::NotRunning) {
                    handed_over += start->process().exitCode() == 0 ? 1 : 0;
                } else if (start->out().contains(test::started_line)) {
                    ++running;
                }
            }
            return running + handed_over == 3;
        },
        90s))
        << running << " running, " << handed_over << " handed over";
    EXPECT_EQ(running, 1);
    EXPECT_EQ(handed_over, 2);
    EXPECT_TRUE(test::wait_until(
        [] { return test::find_windows(QStringLiteral("^Travalto$")).size() == 1; }));
    QFile log(data.log_file());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("Travalto démarré")), 1);
}

// The program ends in a fault (SIGABRT, as qFatal and std::abort end it): its report is beside
// the log, the next start says so in one warn line, and a start after a clean end says nothing.
TEST(ProgramFaults, ACrashIsNamedByTheNextStartOnce) {
    server->reset();
    test::DesktopData data;
    const QDir logs = QFileInfo(data.log_file()).dir();
    const QString unexpected = QStringLiteral("[travalto_desktop][WARN] La session précédente "
                                              "s'est terminée de façon inattendue");
    {
        test::DesktopProgram program(data, *server);
        ASSERT_TRUE(program.wait_for_line(test::started_line)) << program.out().toStdString();
        // Once the web engine runs its page, which must have left the handler in place.
        ASSERT_TRUE(program.pages().wait_for_focus(QStringLiteral("username")));
        ::kill(static_cast<pid_t>(program.process().processId()), SIGABRT);
        ASSERT_TRUE(program.wait_for_exit());
        EXPECT_EQ(program.process().exitStatus(), QProcess::CrashExit);
        const QStringList reports = logs.entryList({QStringLiteral("Travalto-crash-*.txt")});
        ASSERT_EQ(reports.size(), 1) << logs.entryList().join(',').toStdString();
        QFile report(logs.filePath(reports.front()));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        EXPECT_TRUE(report.readAll().startsWith("signal SIGABRT\n"));
    }
    {
        test::DesktopProgram program(data, *server);
        ASSERT_TRUE(program.wait_for_line(test::started_line)) << program.out().toStdString();
        EXPECT_EQ(program.out().count(unexpected + QStringLiteral(" (signal SIGABRT)\n")), 1)
            << program.out().toStdString();
        EXPECT_FALSE(logs.exists(QStringLiteral("Travalto-crash.note")));
        program.process().terminate(); // the end of the session: a clean end
        ASSERT_TRUE(program.wait_for_exit());
        EXPECT_EQ(program.process().exitCode(), 0);
    }
    test::DesktopProgram program(data, *server);
    ASSERT_TRUE(program.wait_for_line(test::started_line)) << program.out().toStdString();
    EXPECT_FALSE(program.out().contains(unexpected)) << program.out().toStdString();
    EXPECT_EQ(logs.entryList({QStringLiteral("Travalto-crash-*")}).size(), 1);
}

} // namespace
} // namespace travalto
