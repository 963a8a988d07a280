// The real program with a real tray: its icon docks at start and the menu's
// "Quitter", chosen with the pointer and keyboard, ends it with code 0.
#include "support/versions.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace travalto {
namespace {

using test::started_line;

// Ties a child process to a scope: a failed ASSERT leaves the test early, and the destructor still
// kills and reaps the child. Of two such objects, the one declared last ends first, so the program
// goes before its tray.
class Running {
public:
    Running(const QString& program, const QStringList& arguments) {
        // Standard error goes straight to the test's own, while standard output stays readable for
        // out().
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, arguments);
    }
    ~Running() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    QProcess& process() { return process_; }
    // Returns everything printed so far. Each read takes only the new bytes, so they are appended;
    // a line that arrives in two pieces is still found by a caller that polls.
    QString out() {
        out_ += QString::fromUtf8(process_.readAllStandardOutput());
        return out_;
    }

private:
    QProcess process_;
    QString out_;
};

// The program's visible windows, its tray icon and menus included.
QStringList program_windows() {
    return test::search_windows(
        {QStringLiteral("--classname"), QStringLiteral("travalto-desktop")});
}

// The program's window as small as a tray icon.
QString docked_icon_window() {
    for (const QString& id : program_windows()) {
        const QRect geometry = test::x11_geometry(id);
        // An empty rectangle has width 0 and is passed over. The limit of 64 leaves room above the
        // 32-pixel tray started below.
        if (geometry.width() > 0 && geometry.width() <= 64 && geometry.height() <= 64) {
            return id;
        }
    }
    return {};
}

TEST(TrayProgram, DocksItsIconAndQuitsWithZeroFromTheMenu) {
    Running host(QStringLiteral("trayer"),
                 {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                  QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                  QStringLiteral("--height"), QStringLiteral("32")});
    ASSERT_TRUE(host.process().waitForStarted(10000)) << "trayer is needed (scripts/setup)";
    // The tray owns this selection once it accepts icons on screen 0, so the program starts with a
    // tray already present.
    ASSERT_TRUE(test::wait_until(
        [] { return test::x11_selection_owned(QStringLiteral("_NET_SYSTEM_TRAY_S0")); }));

    Running program(QStringLiteral(TRAVALTO_DESKTOP_BINARY), {});
    ASSERT_TRUE(test::wait_until([&] { return program.out().contains(started_line); }))
        << program.out().toStdString();
    QString icon;
    ASSERT_TRUE(test::wait_until([&] {
        icon = docked_icon_window();
        return !icon.isEmpty();
    }));

    // Counted before the click, because the menu is one more window of the same class: a larger
    // count means it has opened.
    const auto windows_before = program_windows().size();
    test::run_tool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), icon,
                    QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                    QStringLiteral("3")});
    ASSERT_TRUE(test::wait_until([&] { return program_windows().size() > windows_before; }))
        << "no menu opened on the right click";
    // The keys go to whatever has the keyboard, so pending window requests are settled first. With
    // no item selected yet, Up goes to the last one.
    ASSERT_TRUE(test::window_manager_sync());
    // The last item of the menu is "Quitter".
    test::run_tool(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                    QStringLiteral("Up"), QStringLiteral("Return")});

    ASSERT_TRUE(program.process().waitForFinished(15000));
    // Checked apart from the code, since an exit code means nothing after a crash.
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
}

} // namespace
} // namespace travalto
