// One instance per user session: a later start brings the running one forward and
// ends; a start that meets an instance on its way out to an installer waits for it.
#include "support/desktop_program.h"

#include "support/log_capture.h"
#include "support/qt_print.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace travalto {
namespace {

using namespace std::chrono_literals;

const QString came_forward_line = QStringLiteral(
    "[travalto_desktop][INFO] Travalto déjà ouvert : fenêtre principale ramenée au premier plan");

QStringList main_windows() {
    return test::find_windows(QStringLiteral("^Travalto$"));
}

TEST(SingleInstance, ASecondStartBringsTheFirstForwardAndEndsWithoutALogLine) {
    test::DesktopData data;
    test::DesktopProgram first(data, *test::desktop_server);
    ASSERT_TRUE(first.wait_for_line(test::started_line)) << first.out().toStdString();
    ASSERT_TRUE(test::wait_until([] { return main_windows().size() == 1; }));
    const QString window = main_windows().front();
    test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
    ASSERT_TRUE(test::wait_until([&] {
        return test::x11_net_wm_state(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }));

    test::DesktopProgram second(data, *test::desktop_server);
    ASSERT_TRUE(second.wait_for_exit());
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(second.out(), QString());

    ASSERT_TRUE(first.wait_for_line(came_forward_line)) << first.out().toStdString();
    EXPECT_TRUE(test::wait_until([&] {
        return !test::x11_net_wm_state(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }));
    EXPECT_EQ(main_windows(), QStringList{window});
    EXPECT_EQ(test::file_lines(data.log_file()).filter(QStringLiteral("Travalto démarré")).size(),
              1);
}

// Three starts at the same moment, as a double click and a start at sign-in can make: one runs,
// the other two bring it forward and end, each within the bound of its wait.
TEST(SingleInstance, ThreeStartsAtOnceLeaveOneInstanceWithOneWindow) {
    test::DesktopData data;
    std::vector<std::unique_ptr<test::DesktopProgram>> starts;
    for (int i = 0; i < 3; ++i) {
        starts.push_back(std::make_unique<test::DesktopProgram>(data, *test::desktop_server));
    }
    const auto ended = [&] {
        return std::count_if(starts.begin(), starts.end(), [](const auto& start) {
            return start->process().state() == QProcess::NotRunning;
        });
    };
    ASSERT_TRUE(test::wait_until([&] { return ended() == 2; }, 90s)) << ended();
    test::DesktopProgram* running = nullptr;
    for (const auto& start : starts) {
        if (start->process().state() != QProcess::NotRunning) {
            running = start.get();
            continue;
        }
        EXPECT_EQ(start->process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start->process().exitCode(), 0);
        EXPECT_EQ(start->out(), QString());
    }
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(running->wait_for_line(test::started_line)) << running->out().toStdString();
    EXPECT_TRUE(test::wait_until([&] { return running->out().count(came_forward_line) == 2; }))
        << running->out().toStdString();
    EXPECT_TRUE(test::wait_until([] { return main_windows().size() == 1; }));
    EXPECT_EQ(test::file_lines(data.log_file()).filter(QStringLiteral("Travalto démarré")).size(),
              1);
}

TEST(SingleInstance, ReopensTheMainWindowThatACallWindowOutlived) {
    test::desktop_server->reset();
    test::DesktopData data;
    test::DesktopProgram first(data, *test::desktop_server);
    test::desktop_server->set({{"crm", {{"run", "show_call_mini"}}}});
    ASSERT_TRUE(test::sign_in(first, *test::desktop_server)) << first.out().toStdString();
    ASSERT_TRUE(first.wait_for_line(QStringLiteral("→ fenêtre call-mini créée et affichée")))
        << first.out().toStdString();
    test::desktop_server->set({{"crm", {{"run", nullptr}}}});
    ASSERT_EQ(main_windows().size(), 1);
    test::run_tool(QStringLiteral("wmctrl"),
                   {QStringLiteral("-i"), QStringLiteral("-c"), main_windows().front()});
    ASSERT_TRUE(test::wait_until([] { return main_windows().isEmpty(); }));
    ASSERT_EQ(first.process().state(), QProcess::Running);

    test::DesktopProgram second(data, *test::desktop_server);
    ASSERT_TRUE(second.wait_for_exit());
    EXPECT_EQ(second.process().exitCode(), 0);
    ASSERT_TRUE(first.wait_for_line(came_forward_line)) << first.out().toStdString();
    EXPECT_TRUE(test::wait_until([] { return main_windows().size() == 1; }));
}

TEST(SingleInstance, AStartDuringTheUpdateLaunchWaitsForTheOldInstanceToEnd) {
    test::desktop_server->reset();
    test::DesktopData data;
    test::DesktopProgram old_version(data, *test::desktop_server);
    // The CRM page asks for the whole update in one step as soon as it is shown.
    test::desktop_server->set({{"crm", {{"run", "download_and_install_update"}}}});
    ASSERT_TRUE(test::sign_in(old_version, *test::desktop_server))
        << old_version.out().toStdString();

    // What the installer does once it has replaced the files: start the program again,
    // while the old one is still in its pause before the exit.
    ASSERT_TRUE(old_version.wait_for_line(
        QStringLiteral("[travalto_desktop][INFO] Installeur lancé, sortie de l'app")))
        << old_version.out().toStdString();
    test::desktop_server->set({{"crm", {{"run", nullptr}}}});
    test::DesktopProgram new_version(data, *test::desktop_server);
    // And the user, seeing no window, starts it once more.
    test::DesktopProgram user_start(data, *test::desktop_server);

    ASSERT_TRUE(old_version.wait_for_exit());
    EXPECT_EQ(old_version.process().exitCode(), 0);
    EXPECT_FALSE(old_version.out().contains(came_forward_line)) << old_version.out().toStdString();
    // One of the two waiting starts runs; the other brings it forward and ends.
    ASSERT_TRUE(test::wait_until([&] {
        return new_version.process().state() == QProcess::NotRunning ||
               user_start.process().state() == QProcess::NotRunning;
    }));
    test::DesktopProgram& ended =
        new_version.process().state() == QProcess::NotRunning ? new_version : user_start;
    test::DesktopProgram& running = &ended == &new_version ? user_start : new_version;
    EXPECT_EQ(ended.process().exitCode(), 0);
    EXPECT_EQ(ended.out(), QString());
    ASSERT_TRUE(running.wait_for_line(test::started_line)) << running.out().toStdString();
    EXPECT_TRUE(running.wait_for_line(came_forward_line)) << running.out().toStdString();
    EXPECT_EQ(running.process().state(), QProcess::Running);
}

// The update's installer cannot start: the program stays, and takes hand-overs again.
TEST(SingleInstance, AnInstallerThatCannotStartLeavesTheInstanceTakingHandOvers) {
    QTemporaryDir temp;
    const QString not_a_program = temp.filePath(QStringLiteral("not-a-program.txt"));
    QFile text(not_a_program);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no program here\n");
    text.close();
    // A correctly signed release that the system refuses to execute.
    test::DemoServer server;
    ASSERT_EQ(server.start(0, not_a_program.toStdString()), "");
    server.set({{"crm", {{"run", "download_and_install_update"}}}});
    test::DesktopData data;
    QProcessEnvironment own_temp;
    own_temp.insert(QStringLiteral("TMPDIR"), temp.path());
    test::DesktopProgram first(data, server, own_temp);
    ASSERT_TRUE(test::sign_in(first, server)) << first.out().toStdString();
    ASSERT_TRUE(first.wait_for_line(
        QStringLiteral("[travalto_desktop][ERROR] Impossible de lancer l'installeur : ")))
        << first.out().toStdString();
    server.set({{"crm", {{"run", nullptr}}}});

    test::DesktopProgram second(data, server);
    ASSERT_TRUE(second.wait_for_exit());
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(second.out(), QString());
    EXPECT_TRUE(first.wait_for_line(came_forward_line)) << first.out().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

// The first instance holds the claim but never answers (here the test holds its lock and takes
// no hand-over): after its minute of waiting the start says so in a box of its own, since a
// Windows program's standard error reaches no one, and ends with 1 once the box is dismissed.
TEST(SingleInstance, AStartThatCannotHandOverSaysSoInABoxAndEndsWithOne) {
    test::DesktopData data;
    QLockFile held(data.runtime_dir() + QStringLiteral("/fr.travalto.desktop.lock"));
    ASSERT_TRUE(held.tryLock(0));

    test::DesktopProgram start(data, *test::desktop_server);
    const QString pid = QString::number(start.process().processId());
    QStringList boxes;
    ASSERT_TRUE(test::wait_until(
        [&] {
            boxes = test::search_windows({QStringLiteral("--pid"), pid, QStringLiteral("--name"),
                                          QStringLiteral("^Travalto$")});
            return !boxes.isEmpty() || start.process().state() == QProcess::NotRunning;
        },
        120s));
    ASSERT_EQ(boxes.size(), 1) << start.out().toStdString();
    EXPECT_EQ(start.process().state(), QProcess::Running) << "it waits for the user";
    EXPECT_TRUE(test::x11_property(boxes.front(), QStringLiteral("_NET_WM_WINDOW_TYPE"))
                    .contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")));

    test::run_tool(QStringLiteral("xdotool"),
                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"), boxes.front()});
    test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(start.wait_for_exit());
    EXPECT_EQ(start.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.process().exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(start.process().readAllStandardError()),
              QStringLiteral("Travalto est déjà ouvert mais ne répond pas\n"));
    EXPECT_EQ(start.out(), QString());
    EXPECT_FALSE(QFile::exists(data.log_file()));
}

} // namespace
} // namespace travalto
