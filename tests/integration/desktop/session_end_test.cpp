// The system ends the program (log-out sends SIGTERM, a terminal SIGINT): it quits as
// the tray's quit item does, and the web profile keeps a session signed in just before.
#include "support/desktop_program.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <csignal>

namespace travalto {
namespace {

using namespace std::chrono_literals;

// The name serves twice: as the text expected in the log line and as the suffix of the test's
// name.
struct Signal {
    int number;
    const char* name;
};

class SessionEnd : public ::testing::TestWithParam<Signal> {};

TEST_P(SessionEnd, QuitsWithZeroAndLogsWhy) {
    test::DesktopData data;
    test::DesktopProgram program(data, *test::desktop_server);
    // A signal sent before the program handles it would kill it by default action, so the test
    // waits until it has started.
    ASSERT_TRUE(program.wait_for_line(test::started_line)) << program.out().toStdString();

    ::kill(static_cast<pid_t>(program.process().processId()), GetParam().number);
    ASSERT_TRUE(program.wait_for_exit()) << program.out().toStdString();
    // A process killed by the signal itself would report CrashExit, so this tells an orderly quit
    // from a plain death.
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(program.out().contains(
        QStringLiteral("[travalto_desktop][INFO] Fin de session (%1) : fermeture de Travalto")
            .arg(QLatin1String(GetParam().name))))
        << program.out().toStdString();
}

// The last argument names the cases by signal, as in
// Signals/SessionEnd.QuitsWithZeroAndLogsWhy/SIGTERM.
INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd,
                         ::testing::Values(Signal{SIGTERM, "SIGTERM"}, Signal{SIGINT, "SIGINT"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(SessionEndCookies, ASessionSignedInJustBeforeSigtermSurvivesIntoTheNextStart) {
    test::desktop_server->reset();
    test::DesktopData data;
    {
        test::DesktopProgram program(data, *test::desktop_server);
        // The signal follows the sign-in without a pause, so the session has to reach the disk
        // during the quit at the latest.
        ASSERT_TRUE(test::sign_in(program, *test::desktop_server)) << program.out().toStdString();
        ::kill(static_cast<pid_t>(program.process().processId()), SIGTERM);
        ASSERT_TRUE(program.wait_for_exit()) << program.out().toStdString();
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process().exitCode(), 0);
    }
    // Drops the first run's sign-in and CRM load, so that both checks below concern the second
    // start alone.
    test::desktop_server->clear_requests();
    test::DesktopProgram again(data, *test::desktop_server);
    ASSERT_TRUE(
        test::wait_until([] { return test::desktop_server->crm_loaded_with_session(); }, 60s))
        << again.out().toStdString();
    // No POST means that the session came from the kept profile and not from a new sign-in.
    EXPECT_TRUE(test::desktop_server->requests_to("POST", "/travalto/api.php").empty());
}

} // namespace
} // namespace travalto
