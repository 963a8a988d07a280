// One instance per user session: a later start brings the running one forward and
// ends; a start that meets an instance on its way out to an installer waits for it.
#include "support/desktop_program.h"

#include "support/wait.h"
#include "support/x11_probe.h"

#include <QFile>
#include <gtest/gtest.h>

namespace travalto {
namespace {

using namespace std::chrono_literals;

test::DemoServer*& server = test::desktop_server;

const QString came_forward_line = QStringLiteral(
    "[travalto_desktop][INFO] Travalto déjà ouvert : fenêtre principale ramenée au premier plan");

QStringList main_windows() {
    return test::find_windows(QStringLiteral("^Travalto$"));
}

TEST(SingleInstance, ASecondStartBringsTheFirstForwardAndEndsWithoutALogLine) {
    test::DesktopData data;
    test::DesktopProgram first(data, *server);
    ASSERT_TRUE(first.wait_for_line(test::started_line)) << first.out().toStdString();
    ASSERT_TRUE(test::wait_until([] { return main_windows().size() == 1; }));
    const QString window = main_windows().front();
    test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
    ASSERT_TRUE(test::wait_until([&] {
        return test::x11_net_wm_state(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }));

    test::DesktopProgram second(data, *server);
    ASSERT_TRUE(second.wait_for_exit());
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(second.out(), QString());

    ASSERT_TRUE(first.wait_for_line(came_forward_line)) << first.out().toStdString();
    EXPECT_TRUE(test::wait_until([&] {
        return !test::x11_net_wm_state(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }));
    EXPECT_EQ(main_windows(), QStringList{window});
    QFile log(data.log_file());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("Travalto démarré")), 1);
}

TEST(SingleInstance, ReopensTheMainWindowThatACallWindowOutlived) {
    server->reset();
    test::DesktopData data;
    test::DesktopProgram first(data, *server);
    server->set({{"crm", {{"run", "show_call_mini"}}}});
    ASSERT_TRUE(test::sign_in(first, *server)) << first.out().toStdString();
    ASSERT_TRUE(first.wait_for_line(QStringLiteral("→ fenêtre call-mini créée et affichée")))
        << first.out().toStdString();
    server->set({{"crm", {{"run", nullptr}}}});
    ASSERT_EQ(main_windows().size(), 1);
    test::run_tool(QStringLiteral("wmctrl"),
                   {QStringLiteral("-i"), QStringLiteral("-c"), main_windows().front()});
    ASSERT_TRUE(test::wait_until([] { return main_windows().isEmpty(); }));
    ASSERT_EQ(first.process().state(), QProcess::Running);

    test::DesktopProgram second(data, *server);
    ASSERT_TRUE(second.wait_for_exit());
    EXPECT_EQ(second.process().exitCode(), 0);
    ASSERT_TRUE(first.wait_for_line(came_forward_line)) << first.out().toStdString();
    EXPECT_TRUE(test::wait_until([] { return main_windows().size() == 1; }));
}

TEST(SingleInstance, AStartDuringTheUpdateLaunchWaitsForTheOldInstanceToEnd) {
    server->reset();
    test::DesktopData data;
    test::DesktopProgram old_version(data, *server);
    // The CRM page asks for the whole update in one step as soon as it is shown.
    server->set({{"crm", {{"run", "download_and_install_update"}}}});
    ASSERT_TRUE(test::sign_in(old_version, *server)) << old_version.out().toStdString();

    // What the installer does once it has replaced the files: start the program again,
    // while the old one is still in its pause before the exit.
    ASSERT_TRUE(old_version.wait_for_line(
        QStringLiteral("[travalto_desktop][INFO] Installeur lancé, sortie de l'app")))
        << old_version.out().toStdString();
    server->set({{"crm", {{"run", nullptr}}}});
    test::DesktopProgram new_version(data, *server);

    ASSERT_TRUE(old_version.wait_for_exit());
    EXPECT_EQ(old_version.process().exitCode(), 0);
    EXPECT_FALSE(old_version.out().contains(came_forward_line)) << old_version.out().toStdString();
    ASSERT_TRUE(new_version.wait_for_line(test::started_line)) << new_version.out().toStdString();
    EXPECT_EQ(new_version.process().state(), QProcess::Running);
}

} // namespace
} // namespace travalto
