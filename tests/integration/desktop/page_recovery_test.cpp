// A page that dies: the main window goes back to the sign-in page, which hands over to the CRM
// again, and a call window closes itself. A CRM that cannot be reached: the program's outage page
// until the server answers.
#include "support/desktop_program.h"

#include "support/wait.h"
#include "support/x11_probe.h"

#include <gtest/gtest.h>

#include <csignal>

namespace travalto {
namespace {

using namespace std::chrono_literals;

// The web engine's renderer processes among the descendants of a process.
QList<qint64> renderers_of(qint64 root) {
    // The whole process table is collected before any search, because ps may list a child before
    // its parent.
    QMap<qint64, qint64> parent_of;
    QMap<qint64, QString> command_of;
    const QString table = test::run_tool(
        QStringLiteral("ps"), {QStringLiteral("-eo"), QStringLiteral("pid=,ppid=,args=")});
    for (const QString& line : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Collapsing the padding of ps makes the fields dependable: "  812   640 prog
        // --type=renderer" gives pid 812, parent 640 and the rest as the command.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() >= 3) {
            parent_of.insert(fields[0].toLongLong(), fields[1].toLongLong());
            command_of.insert(fields[0].toLongLong(), fields.mid(2).join(QLatin1Char(' ')));
        }
    }
    QList<qint64> found;
    for (auto it = command_of.cbegin(); it != command_of.cend(); ++it) {
        if (!it.value().contains(QLatin1String("--type=renderer"))) {
            continue;
        }
        // Climbs from parent to parent, since a renderer need not be a direct child of the
        // program. With renderer 30 under 20 under root 10, it tries 20, then 10, and keeps 30. An
        // unknown pid has parent 0, which ends the climb just as pid 1 does.
        for (qint64 up = parent_of.value(it.key()); up > 1; up = parent_of.value(up)) {
            if (up == root) {
                found << it.key();
                break;
            }
        }
    }
    return found;
}

TEST(PageRecovery, AKilledPageProcessReloadsTheMainWindowAndClosesTheCallWindow) {
    test::desktop_server->reset();
    test::DesktopData data;
    test::DesktopProgram program(data, *test::desktop_server);
    // Set before signing in, so that the CRM page opens the call window on its first load.
    test::desktop_server->set({{"crm", {{"run", "show_call_mini"}}}});
    ASSERT_TRUE(test::sign_in(program, *test::desktop_server)) << program.out().toStdString();
    ASSERT_TRUE(program.wait_for_line(QStringLiteral("→ fenêtre call-mini créée et affichée")))
        << program.out().toStdString();
    // Without this, the CRM page loaded again after the kill would open another call window, and
    // the wait for none to remain could fail.
    test::desktop_server->set({{"crm", {{"run", nullptr}}}});
    ASSERT_TRUE(test::wait_until(
        [] { return !test::find_windows(QStringLiteral("^Appel en cours$")).isEmpty(); }));

    // Requests from the first sign-in must not satisfy the wait for the return to the CRM.
    test::desktop_server->clear_requests();
    const QList<qint64> renderers = renderers_of(program.process().processId());
    ASSERT_FALSE(renderers.isEmpty());
    // Both windows' pages are hit at once; SIGKILL is signal 9, the "code 9" expected in the two
    // log lines.
    for (const qint64 pid : renderers) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    EXPECT_TRUE(program.wait_for_line(
        QStringLiteral("[travalto_desktop][WARN] Processus de la page principale terminé "
                       "(processus tué, code 9) : retour à la page de connexion")))
        << program.out().toStdString();
    EXPECT_TRUE(program.wait_for_line(
        QStringLiteral("[travalto_desktop][WARN] Processus de la fenêtre call-mini terminé "
                       "(processus tué, code 9) : fenêtre fermée")))
        << program.out().toStdString();
    EXPECT_TRUE(test::wait_until(
        [] { return test::find_windows(QStringLiteral("^Appel en cours$")).isEmpty(); }));
    // Back through the sign-in page's session check into the CRM.
    EXPECT_TRUE(test::wait_until(
        [] {
            return !test::desktop_server->requests_to("GET", "/travalto/api.php").empty() &&
                   test::desktop_server->crm_loaded_with_session();
        },
        60s));
    EXPECT_EQ(program.process().state(), QProcess::Running);
}

TEST(PageRecovery, ACrmThatCannotBeReachedShowsTheOutagePageUntilItAnswers) {
    test::desktop_server->reset();
    test::DesktopData data;
    {
        test::DesktopProgram first(data, *test::desktop_server);
        ASSERT_TRUE(test::sign_in(first, *test::desktop_server)) << first.out().toStdString();
        ::kill(static_cast<pid_t>(first.process().processId()), SIGTERM);
        ASSERT_TRUE(first.wait_for_exit());
    }
    test::desktop_server->set({{"crm", {{"drop_connection", true}}}});
    test::desktop_server->clear_requests();

    test::DesktopProgram program(data, *test::desktop_server);
    ASSERT_TRUE(program.wait_for_line(QStringLiteral("[travalto_desktop][WARN] CRM injoignable (")))
        << program.out().toStdString();
    EXPECT_TRUE(program.wait_for_line(QStringLiteral(") : page hors connexion affichée")));
    // Once it answers again, the next try finds it: the CRM page loads, and shows that it did by
    // opening a call window.
    test::desktop_server->set({{"crm", {{"drop_connection", false}, {"run", "show_call_mini"}}}});
    EXPECT_TRUE(program.wait_for_line(QStringLiteral("→ fenêtre call-mini créée et affichée")))
        << program.out().toStdString();
}

} // namespace
} // namespace travalto
