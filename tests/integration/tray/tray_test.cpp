// The program's tray icon on a real shell, docked in a real XEmbed tray
// (trayer) under the test's own X server, with real windows and the real bridge.
#include "app/program_commands.h"
#include "core/main_window.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/blank_page_context.h"
#include "support/log_capture.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/wait.h"
#include "support/x11_probe.h"
#include "tray/tray.h"
#include "tray/tray_menu.h"
#include "tray/tray_registry.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace travalto {
namespace {

using test::shell;
using test::web_host;

int check_updates_calls = 0;
int apply_update_calls = 0;
bool tray_was_absent_when_built = false;
bool rebuild_before_build_left_no_icon = false;
const QColor icon_colour(12, 140, 200);

QSystemTrayIcon* tray() {
    return test::tray_registry().icon(main_tray_id);
}

QMenu* menu() {
    return tray() ? tray()->contextMenu() : nullptr;
}

QAction* item(const QString& id) {
    for (QAction* action : menu()->actions()) {
        if (action->data().toString() == id) {
            return action;
        }
    }
    return nullptr;
}

// "id|label" per item, "---" per separator.
QStringList menu_lines() {
    QStringList lines;
    for (const QAction* action : menu()->actions()) {
        lines << (action->isSeparator()
                      ? QStringLiteral("---")
                      : action->data().toString() + QLatin1Char('|') + action->text());
    }
    return lines;
}

// The icon's tooltip and menu as build_tray() left them, before any test rebuilt the menu.
struct ActionTraits {
    bool enabled;
    bool checkable;
    bool has_icon;
    bool has_shortcut;
};
struct BuiltMenu {
    QString tooltip;
    QStringList lines;
    std::vector<ActionTraits> actions;
};
BuiltMenu built_menu;

BuiltMenu menu_as_built() {
    BuiltMenu seen{tray()->toolTip(), menu_lines(), {}};
    for (const QAction* action : menu()->actions()) {
        seen.actions.push_back({action->isEnabled(), action->isCheckable(),
                                !action->icon().isNull(), !action->shortcut().isEmpty()});
    }
    return seen;
}

WebWindow* open_window(const QString& label, bool frameless = false) {
    if (WebWindow* existing = web_host().window(label)) {
        return existing;
    }
    WindowSpec spec;
    spec.label = label;
    spec.title = QStringLiteral("Fenêtre %1").arg(label);
    spec.url = QUrl(WebHost::local_origin() + QStringLiteral("/page.html"));
    spec.inner_size = frameless ? QSize(320, 440) : QSize(800, 600);
    spec.decorations = !frameless;
    spec.always_on_top = frameless;
    spec.skip_taskbar = frameless;
    spec.transparent = frameless;
    spec.origins = {WebHost::local_origin()};
    auto created = web_host().create_window(spec);
    if (!created) {
        ADD_FAILURE() << created.error();
        return nullptr;
    }
    EXPECT_TRUE(test::wait_loaded((*created)->page()));
    EXPECT_TRUE(test::wait_until([&] { return (*created)->isVisible(); }));
    EXPECT_TRUE(test::window_manager_sync());
    return *created;
}

WebWindow* main_window() {
    return open_window(QStringLiteral("main"));
}

QString x11_id(const QWidget* window) {
    return QString::number(window->winId());
}

QString active_x11_window() {
    const QString line = test::run_tool(
        QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    bool ok = false;
    const qulonglong id = line.mid(hash + 1).trimmed().toULongLong(&ok, 16);
    return ok ? QString::number(id) : QString();
}

bool minimized_on_x11(const QWidget* window) {
    return test::x11_net_wm_state(x11_id(window)).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

// Iconifies the window through the window manager, as the user's minimize button does.
void minimize(WebWindow* window) {
    // Earlier window requests must reach the window manager first.
    ASSERT_TRUE(test::window_manager_sync());
    test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), x11_id(window)});
    ASSERT_TRUE(test::wait_until([&] { return minimized_on_x11(window) && window->isMinimized(); }))
        << test::x11_net_wm_state(x11_id(window)).join(QLatin1Char(',')).toStdString() << " qt "
        << window->windowState().toInt() << " visible " << window->isVisible() << " active "
        << active_x11_window().toStdString() << " self " << x11_id(window).toStdString();
}

// Shown, not minimized, and the window manager's active window.
bool comes_back_forward(WebWindow* window) {
    return test::wait_until(
        [&] {
            return window->isVisible() && !window->isMinimized() && !minimized_on_x11(window) &&
                   active_x11_window() == x11_id(window);
        },
        std::chrono::seconds(10));
}

bool stays_minimized(WebWindow* window) {
    return test::window_manager_sync() && minimized_on_x11(window) && window->isMinimized();
}

// The window Qt docks into the tray: it exists only while a tray holds the icon.
QWidget* docked_icon_window() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0) {
            return widget;
        }
    }
    return nullptr;
}

void click_icon(int button) {
    QWidget* icon = docked_icon_window();
    ASSERT_NE(icon, nullptr);
    test::run_tool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), x11_id(icon),
                    QString::number(icon->width() / 2), QString::number(icon->height() / 2),
                    QStringLiteral("click"), QString::number(button)});
}

// Runs the event loop until something asks the application to exit (or ten seconds pass).
int exit_code_of(const std::function<void()>& action) {
    return test::exit_code_of(action, std::chrono::seconds(10));
}

TEST(TrayIcon, IsMadeWithoutATrayAndDockedOnceOneAppears) {
    EXPECT_TRUE(tray_was_absent_when_built);
    ASSERT_NE(tray(), nullptr);
    EXPECT_TRUE(tray()->isVisible());
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(test::wait_until([] {
        const QWidget* docked = docked_icon_window();
        return docked && docked->isVisible();
    }));
}

TEST(TrayIcon, ShowsTheWindowIconAndStartsWithTheInitialMenu) {
    EXPECT_TRUE(rebuild_before_build_left_no_icon);
    ASSERT_NE(tray(), nullptr);
    const QImage picture = tray()->icon().pixmap(32, 32).toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(16, 16), icon_colour);

    EXPECT_EQ(built_menu.tooltip, QStringLiteral("Travalto"));
    EXPECT_EQ(built_menu.lines,
              (QStringList{QStringLiteral("show|Afficher Travalto"),
                           QStringLiteral("check-updates|Vérifier les mises à jour"),
                           QStringLiteral("---"), QStringLiteral("quit|Quitter")}));
    ASSERT_EQ(built_menu.actions.size(), 4u);
    for (const ActionTraits& action : built_menu.actions) {
        EXPECT_TRUE(action.enabled);
        EXPECT_FALSE(action.checkable);
        EXPECT_FALSE(action.has_icon);
        EXPECT_FALSE(action.has_shortcut);
    }
}

TEST(TrayIcon, EachRebuildGivesTheUpdateMenuForTheLatestVersion) {
    const auto update_menu = [](const QString& version) {
        return QStringList{QStringLiteral("apply-update|↻ Redémarrer pour appliquer la v") +
                               version,
                           QStringLiteral("---"),
                           QStringLiteral("show|Afficher Travalto"),
                           QStringLiteral("check-updates|Vérifier les mises à jour"),
                           QStringLiteral("---"),
                           QStringLiteral("quit|Quitter")};
    };
    rebuild_tray_menu(test::tray_registry(), "0.1.23");
    EXPECT_EQ(tray()->toolTip(), QStringLiteral("Travalto — mise à jour v0.1.23 prête"));
    EXPECT_EQ(menu_lines(), update_menu(QStringLiteral("0.1.23")));

    const QPointer<QMenu> first = menu();
    rebuild_tray_menu(test::tray_registry(), "0.1.24");
    EXPECT_EQ(tray()->toolTip(), QStringLiteral("Travalto — mise à jour v0.1.24 prête"));
    EXPECT_EQ(menu_lines(), update_menu(QStringLiteral("0.1.24")));
    // The replaced menu does not linger.
    EXPECT_TRUE(test::wait_until(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return first.isNull();
        },
        std::chrono::seconds(2)));
}

TEST(TrayIcon, RealClicksRevealOnTheLeftAndOpenTheMenuOnTheRight) {
    WebWindow* main = main_window();
    ASSERT_NE(main, nullptr);
    minimize(main);
    click_icon(1);
    EXPECT_TRUE(comes_back_forward(main));
    ASSERT_TRUE(test::window_manager_sync());
    EXPECT_FALSE(menu()->isVisible());

    minimize(main);
    const int checks_before = check_updates_calls;
    click_icon(3);
    ASSERT_TRUE(test::wait_until([] { return menu()->isVisible(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(stays_minimized(main));

    const QPoint target =
        menu()->mapToGlobal(menu()->actionGeometry(item(QStringLiteral("check-updates"))).center());
    test::run_tool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(target.x()),
                    QString::number(target.y()), QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(test::wait_until([&] { return check_updates_calls == checks_before + 1; },
                                 std::chrono::seconds(5)));
    EXPECT_TRUE(test::wait_until([] { return !menu()->isVisible(); }, std::chrono::seconds(5)));
    reveal_main_window(shell());
    EXPECT_TRUE(comes_back_forward(main));
}

TEST(TrayIcon, OnlyTheLeftClickActivationReveals) {
    WebWindow* main = main_window();
    ASSERT_NE(main, nullptr);
    minimize(main);
    for (const auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick,
                              QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
        emit tray()->activated(reason);
        EXPECT_TRUE(stays_minimized(main)) << "activation reason " << reason;
    }
    emit tray()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(comes_back_forward(main));
}

TEST(TrayMenu, ShowRevealsTheMinimizedMainWindow) {
    WebWindow* main = main_window();
    ASSERT_NE(main, nullptr);
    minimize(main);
    item(QStringLiteral("show"))->trigger();
    EXPECT_TRUE(comes_back_forward(main));
}

TEST(TrayMenu, UpdateItemsCallTheirActionsEachTime) {
    rebuild_tray_menu(test::tray_registry(), "0.1.24");
    const int checks = check_updates_calls;
    const int applies = apply_update_calls;
    item(QStringLiteral("check-updates"))->trigger();
    item(QStringLiteral("check-updates"))->trigger();
    EXPECT_EQ(check_updates_calls, checks + 2);
    EXPECT_EQ(apply_update_calls, applies);
    item(QStringLiteral("apply-update"))->trigger();
    EXPECT_EQ(apply_update_calls, applies + 1);
}

TEST(TrayMenu, IdentifiersMatchOnlyAsWholeStrings) {
    WebWindow* main = main_window();
    ASSERT_NE(main, nullptr);
    minimize(main);
    const int checks = check_updates_calls;
    const int applies = apply_update_calls;
    const TrayActions counting{[] { ++check_updates_calls; }, [] { ++apply_update_calls; }};
    const int code = exit_code_of([&] {
        for (const char* id : {"Show", "SHOW", "show ", "check-update", "Check-Updates", "apply",
                               "apply-update-now", "Quit", "quit ", "exit", ""}) {
            handle_tray_menu_event(shell(), counting, QString::fromLatin1(id));
        }
        // Two turns of the loop behind the calls: an exit they asked for at once, or queued for
        // the next turn, ends the loop first (events queued during a turn wait for the next one).
        QTimer::singleShot(0, [] { QTimer::singleShot(0, [] { QCoreApplication::exit(7); }); });
    });
    EXPECT_EQ(code, 7) << "a near-miss identifier asked to exit";
    EXPECT_TRUE(stays_minimized(main));
    EXPECT_EQ(check_updates_calls, checks);
    EXPECT_EQ(apply_update_calls, applies);
    reveal_main_window(shell());
    EXPECT_TRUE(comes_back_forward(main));
}

TEST(TrayMenu, EmptyUpdateActionsAreHarmless) {
    const TrayActions none;
    EXPECT_NO_THROW(handle_tray_menu_event(shell(), none, QStringLiteral("check-updates")));
    EXPECT_NO_THROW(handle_tray_menu_event(shell(), none, QStringLiteral("apply-update")));
}

TEST(TrayMenu, QuitEndsTheLoopWithZeroWhileACallWindowIsOpen) {
    ASSERT_NE(main_window(), nullptr);
    const QPointer<WebWindow> call = open_window(QStringLiteral("call-mini"), true);
    ASSERT_FALSE(call.isNull());
    const int code = exit_code_of([] { item(QStringLiteral("quit"))->trigger(); });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(call.isNull()) << "the loop ended because windows closed, not because of quit";
    EXPECT_NE(web_host().window(QStringLiteral("main")), nullptr);
    call->close();
    EXPECT_TRUE(test::wait_until([&] { return call.isNull(); }));
}

TEST(FocusMainWindow, ResolvesNullFromAPageAndRevealsWithoutLogging) {
    WebWindow* main = main_window();
    ASSERT_NE(main, nullptr);
    WebWindow* call = open_window(QStringLiteral("incoming-call"), true);
    ASSERT_NE(call, nullptr);
    minimize(main);

    test::LogCapture::clear();
    const auto answer = test::eval_async(
        call->page(),
        QStringLiteral("return await window.__TRAVALTO__.invoke('focus_main_window');"));
    const QStringList logged = test::LogCapture::lines();

    EXPECT_TRUE(answer.fulfilled) << answer.value.toString().toStdString();
    EXPECT_TRUE(answer.value.isNull()) << answer.value.toString().toStdString();
    EXPECT_TRUE(comes_back_forward(main));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
    call->close();
    EXPECT_TRUE(
        test::wait_until([] { return !web_host().window(QStringLiteral("incoming-call")); }));
}

TEST(Reveal, WithoutAMainWindowDoesNothing) {
    WebWindow* call = open_window(QStringLiteral("call-mini"), true);
    ASSERT_NE(call, nullptr);
    const QPointer<WebWindow> main = main_window();
    main->close();
    ASSERT_TRUE(test::wait_until([&] { return main.isNull(); }));
    const auto windows_before = QApplication::topLevelWidgets().size();

    emit tray()->activated(QSystemTrayIcon::Trigger);
    item(QStringLiteral("show"))->trigger();
    const auto answer = test::eval_async(
        call->page(),
        QStringLiteral("return await window.__TRAVALTO__.invoke('focus_main_window');"));
    EXPECT_TRUE(answer.fulfilled) << answer.value.toString().toStdString();
    EXPECT_TRUE(answer.value.isNull());
    ASSERT_TRUE(test::window_manager_sync());

    EXPECT_EQ(web_host().window(QStringLiteral("main")), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows_before);
    EXPECT_TRUE(call->isVisible());
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    travalto::test::ShellTestSetup setup;
    setup.context = travalto::test::blank_page_context(QStringLiteral("/page.html"));
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(travalto::icon_colour);
    QBuffer png(&setup.context.icon_png);
    png.open(QIODevice::WriteOnly);
    icon.save(&png, "PNG");
    setup.commands = travalto::program_commands();
    QProcess host;
    setup.prepare = [&host](travalto::Application& app) -> travalto::Result<void> {
        travalto::Shell& shell = app.shell();
        travalto::rebuild_tray_menu(travalto::test::tray_registry(), "0.0.1");
        travalto::rebuild_before_build_left_no_icon = !travalto::tray();

        travalto::tray_was_absent_when_built = !QSystemTrayIcon::isSystemTrayAvailable();
        auto tray = travalto::build_tray(
            shell, travalto::test::tray_registry(),
            {[] { ++travalto::check_updates_calls; }, [] { ++travalto::apply_update_calls; }});
        if (!tray) {
            return travalto::fail("build_tray: " + tray.error());
        }
        travalto::built_menu = travalto::menu_as_built();

        host.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                    QStringLiteral("right"), QStringLiteral("--widthtype"),
                    QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("32")});
        if (!host.waitForStarted(10000) ||
            !travalto::test::wait_until([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) {
            return travalto::fail("no tray host: install trayer (scripts/setup)");
        }
        return {};
    };
    setup.finish = [&host] {
        host.kill();
        host.waitForFinished();
    };
    return travalto::test::run_shell_tests(argc, argv, std::move(setup));
}
