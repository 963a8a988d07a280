// Call windows opened through the real bridge from a page, checked as the X
// server and the window manager see them.
#include "app/program_commands.h"
#include "core/main_window.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/blank_page_context.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/test_window.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string_view>

namespace travalto {
namespace {

using test::shell;
using test::web_host;
test::ManualClock* clock = nullptr;

// The program's own records, "LEVEL text".
QStringList logged() {
    return test::LogCapture::lines();
}

const QString incoming_title = QStringLiteral("Appel entrant — Travalto");
const QString mini_title = QStringLiteral("Appel en cours");

QWebEnginePage* main_page() {
    return test::test_window(test::local_page(QStringLiteral("/crm.html")), QSize(1000, 700))
        .page();
}

test::Settled invoke(const QString& command, const QString& args = QStringLiteral("{}")) {
    return test::eval_async(
        main_page(),
        QStringLiteral("return await window.__TRAVALTO__.invoke('%1', %2);").arg(command, args));
}

QString x11_window(const QString& title) {
    QStringList ids;
    test::wait_until([&] {
        ids = test::find_windows(QStringLiteral("^%1$").arg(title));
        return !ids.isEmpty();
    });
    return ids.value(0);
}

void close_call_windows() {
    invoke(QStringLiteral("close_incoming_call"));
    invoke(QStringLiteral("close_call_mini"));
    test::wait_until([] {
        return !web_host().window(QStringLiteral("incoming-call")) &&
               !web_host().window(QStringLiteral("call-mini"));
    });
}

class CallWindows : public ::testing::Test {
protected:
    void SetUp() override {
        close_call_windows();
        test::LogCapture::clear();
    }
    void TearDown() override { close_call_windows(); }
};

// Above other windows and off the taskbar, as the window manager reports it.
void expect_floating_state(const QString& id) {
    QStringList state;
    EXPECT_TRUE(test::wait_until(
        [&] {
            state = test::x11_net_wm_state(id);
            return state.contains(QStringLiteral("_NET_WM_STATE_ABOVE")) &&
                   state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
        },
        std::chrono::seconds(5)))
        << state.join(',').toStdString();
}

// The primary screen in logical pixels: 1920 x 1080, or 1536 x 864 under QT_SCALE_FACTOR=1.25.
QSize logical_screen() {
    return QGuiApplication::primaryScreen()->geometry().size();
}
double scale() {
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

QRect physical(double x, double y, double w, double h) {
    const double s = scale();
    return {qRound(x * s), qRound(y * s), qRound(w * s), qRound(h * s)};
}

// Shortest text that reads back as the same double, as the log writes numbers.
QString shortest(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    return QString::fromLatin1(text, end - text);
}

// The monitor is measured in the screen's own pixels, also at a fractional scale where Qt's
// logical geometry is rounded (2560 x 1440 at 1.5 is 1706.666… logical pixels wide).
TEST_F(CallWindows, MeasuresThePrimaryMonitorInTheScreensOwnPixels) {
    ASSERT_TRUE(invoke(QStringLiteral("show_incoming_call"),
                       QStringLiteral("{roomId: 'r', callerName: 'n'}"))
                    .fulfilled);
    const QSize screen = test::x11_screen_size();
    ASSERT_FALSE(screen.isEmpty());
    const double width = screen.width() / scale();
    EXPECT_EQ(logged().mid(1, 2),
              QStringList({QStringLiteral("INFO   primary_monitor: %1x%2 @ scale %3")
                               .arg(screen.width())
                               .arg(screen.height())
                               .arg(shortest(scale())),
                           QStringLiteral("INFO   → position cible : (%1, 16)")
                               .arg(shortest(width - 320 - 16))}));
}

// Each call window's corner is the device pixel of its unrounded position: its logical x and y
// times the scale, rounded once. At 2560 x 1440 and 1.5 the mini window's x is 1360.666…, on
// device pixel 2041, where Qt's whole logical pixels (1361) would put it on 2042.
TEST_F(CallWindows, EachCallWindowSitsOnTheDevicePixelOfItsUnroundedPosition) {
    const QSize screen = test::x11_screen_size();
    ASSERT_FALSE(screen.isEmpty());
    const double s = scale();
    const double width = screen.width() / s;
    const double height = screen.height() / s;
    const struct {
        const char* command;
        QString title;
        QPointF logical;
        QPoint at_2560_by_1440_and_1_5;
    } windows[] = {
        {"show_incoming_call", incoming_title, {width - 320 - 16, 16}, {2056, 24}},
        {"show_call_mini", mini_title, {width - 330 - 16, height - 200 - 66}, {2041, 1041}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.command);
        ASSERT_TRUE(
            invoke(QString::fromLatin1(w.command), QStringLiteral("{roomId: 'r', callerName: 'n'}"))
                .fulfilled);
        const QPoint expected(static_cast<int>(std::lround(w.logical.x() * s)),
                              static_cast<int>(std::lround(w.logical.y() * s)));
        if (screen == QSize(2560, 1440) && s == 1.5) {
            EXPECT_EQ(expected, w.at_2560_by_1440_and_1_5);
        }
        const QString id = x11_window(w.title);
        ASSERT_FALSE(id.isEmpty());
        EXPECT_TRUE(test::wait_until([&] { return test::x11_geometry(id).topLeft() == expected; }))
            << test::x11_geometry(id).x() << "," << test::x11_geometry(id).y() << " instead of "
            << expected.x() << "," << expected.y();
    }
}

// Each window's title as the window manager reads it, exactly, with nothing appended.
TEST_F(CallWindows, EveryWindowHasExactlyItsOwnTitle) {
    ASSERT_TRUE(invoke(QStringLiteral("show_incoming_call"),
                       QStringLiteral("{roomId: 'r', callerName: 'n'}"))
                    .fulfilled);
    ASSERT_TRUE(
        invoke(QStringLiteral("show_call_mini"), QStringLiteral("{roomId: 'r', callerName: 'n'}"))
            .fulfilled);
    const struct {
        const char* label;
        const char* title;
    } windows[] = {{"main", "Travalto"},
                   {"incoming-call", "Appel entrant — Travalto"},
                   {"call-mini", "Appel en cours"}};
    for (const auto& w : windows) {
        WebWindow* window = web_host().window(QLatin1String(w.label));
        ASSERT_NE(window, nullptr) << w.label;
        const QString id = QString::number(window->winId());
        const QString title = QString::fromUtf8(w.title);
        for (const QString& property :
             {QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NAME")}) {
            // xprop prints the text after the property's type, which Qt picks per property.
            EXPECT_TRUE(test::wait_until([&] {
                return test::x11_property(id, property).section(QStringLiteral(" = "), 1) ==
                       QLatin1Char('"') + title + QLatin1Char('"');
            })) << test::x11_property(id, property).toStdString();
        }
    }
}

// A close and a show sent in the same page task: the closing window is no longer found, so the
// show opens a fresh one; a show then a close leaves nothing.
TEST_F(CallWindows, CloseAndShowInOnePageTaskActInTheirOrder) {
    const struct {
        const char* show;
        const char* close;
        const char* label;
        const char* title;
    } kinds[] = {
        {"show_incoming_call", "close_incoming_call", "incoming-call", "Appel entrant — Travalto"},
        {"show_call_mini", "close_call_mini", "call-mini", "Appel en cours"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.label);
        const QString label = QLatin1String(k.label);
        ASSERT_TRUE(
            invoke(QLatin1String(k.show), QStringLiteral("{roomId: 'r', callerName: 'Premier'}"))
                .fulfilled);
        QPointer<WebWindow> first = web_host().window(label);
        ASSERT_FALSE(first.isNull());

        test::LogCapture::clear();
        const auto both =
            test::eval_async(main_page(), QStringLiteral(R"(
            const closed = window.__TRAVALTO__.invoke('%1');
            const shown = window.__TRAVALTO__.invoke('%2', {roomId: 'r', callerName: 'Second'});
            return [await closed, await shown];)")
                                              .arg(QLatin1String(k.close), QLatin1String(k.show)));
        ASSERT_TRUE(both.fulfilled) << both.value.toString().toStdString();
        EXPECT_FALSE(logged().contains(QStringLiteral("INFO   → existait déjà, re-focusée")));
        ASSERT_TRUE(test::wait_until([&] { return first.isNull(); }));
        WebWindow* second = web_host().window(label);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(
            second->page()->requestedUrl().toString().contains(QLatin1String("name=Second")));
        EXPECT_FALSE(x11_window(QString::fromUtf8(k.title)).isEmpty());

        const auto reversed =
            test::eval_async(main_page(), QStringLiteral(R"(
            const shown = window.__TRAVALTO__.invoke('%1', {roomId: 'r', callerName: 'Third'});
            const closed = window.__TRAVALTO__.invoke('%2');
            return [await shown, await closed];)")
                                              .arg(QLatin1String(k.show), QLatin1String(k.close)));
        ASSERT_TRUE(reversed.fulfilled) << reversed.value.toString().toStdString();
        EXPECT_EQ(web_host().window(label), nullptr);
        EXPECT_TRUE(test::wait_until([&] {
            return test::find_windows(QStringLiteral("^%1$").arg(QString::fromUtf8(k.title)))
                .isEmpty();
        }));
    }
}

// The same two requests with nothing at all between them, as when the window's own page closes
// it and a show from the CRM is handled before the window's deferred delete.
TEST_F(CallWindows, AShowRightAfterACloseOpensAFreshWindow) {
    const CommandCaller caller{.window_label = "main", .page_url = "", .name = "", .window = {}};
    const auto command = [](std::string_view name) { return *shell().command_table().find(name); };
    const struct {
        CommandHandler show;
        CommandHandler close;
        const char* label;
    } kinds[] = {{command("show_incoming_call"), command("close_incoming_call"), "incoming-call"},
                 {command("show_call_mini"), command("close_call_mini"), "call-mini"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.label);
        const QString label = QLatin1String(k.label);
        ASSERT_TRUE(invoke(label == QLatin1String("call-mini")
                               ? QStringLiteral("show_call_mini")
                               : QStringLiteral("show_incoming_call"),
                           QStringLiteral("{roomId: 'r', callerName: 'Premier'}"))
                        .fulfilled);
        QPointer<WebWindow> first = web_host().window(label);
        ASSERT_FALSE(first.isNull());

        k.close(shell(), caller, nlohmann::json::object());
        k.show(shell(), caller, {{"roomId", "r"}, {"callerName", "Second"}});
        EXPECT_NE(web_host().window(label), first.data());
        ASSERT_TRUE(test::wait_until([&] { return first.isNull(); }));
        WebWindow* second = web_host().window(label);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->isVisible());
        EXPECT_TRUE(
            second->page()->requestedUrl().toString().contains(QLatin1String("name=Second")));
    }
}

// The main window while it closes is not brought back by a reveal that comes before its delete.
TEST_F(CallWindows, ARevealDuringTheMainWindowsCloseDoesNotShowIt) {
    // A call window keeps the program running without the main window.
    ASSERT_TRUE(
        invoke(QStringLiteral("show_call_mini"), QStringLiteral("{roomId: 'r', callerName: 'n'}"))
            .fulfilled);
    QPointer<WebWindow> main = web_host().window(QStringLiteral("main"));
    ASSERT_FALSE(main.isNull());
    main->close();
    reveal_main_window(shell());
    EXPECT_EQ(web_host().window(QStringLiteral("main")), nullptr);
    ASSERT_FALSE(main.isNull()); // its delete is still to come
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(test::wait_until([&] { return main.isNull(); }));
    main_page(); // a fresh main window for the next tests
}

TEST_F(CallWindows, PlacementOfTheIncomingCallWindowTopRight) {
    const auto answer = invoke(QStringLiteral("show_incoming_call"),
                               QStringLiteral("{roomId: 'salle-42', callerName: 'Zoé Martin'}"));
    ASSERT_TRUE(answer.fulfilled) << answer.value.toString().toStdString();
    EXPECT_TRUE(answer.value.isNull());
    const QString x = QString::number(logical_screen().width() - 336);
    EXPECT_EQ(
        logged(),
        QStringList({QStringLiteral("INFO show_incoming_call : Zoé Martin (salle-42)"),
                     QStringLiteral("INFO   primary_monitor: 1920x1080 @ scale %1").arg(scale()),
                     QStringLiteral("INFO   → position cible : (%1, 16)").arg(x),
                     QStringLiteral("INFO   → fenêtre incoming-call créée et affichée")}));

    const QString id = x11_window(incoming_title);
    ASSERT_FALSE(id.isEmpty());
    const QRect expected = physical(logical_screen().width() - 336, 16, 320, 440);
    EXPECT_TRUE(test::wait_until([&] { return test::x11_geometry(id) == expected; }))
        << test::x11_geometry(id).x() << "," << test::x11_geometry(id).y() << " "
        << test::x11_geometry(id).width() << "x" << test::x11_geometry(id).height();
    expect_floating_state(id);
    EXPECT_EQ(test::x11_property(id, QStringLiteral("_NET_FRAME_EXTENTS")),
              QStringLiteral("_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0"));
    const QString hints = test::x11_property(id, QStringLiteral("WM_NORMAL_HINTS"));
    EXPECT_TRUE(hints.contains(QStringLiteral("minimum size: %1 by %2")
                                   .arg(qRound(320 * scale()))
                                   .arg(qRound(440 * scale()))));
    EXPECT_TRUE(hints.contains(QStringLiteral("maximum size: %1 by %2")
                                   .arg(qRound(320 * scale()))
                                   .arg(qRound(440 * scale()))));
    EXPECT_TRUE(test::wait_until([] {
        return QApplication::activeWindow() == web_host().window(QStringLiteral("incoming-call"));
    }));

    WebWindow* window = web_host().window(QStringLiteral("incoming-call"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->page()->requestedUrl().toString(QUrl::FullyEncoded),
              QStringLiteral("https://127.0.0.1:9/travalto/floating-incoming.html?room=salle-42"
                             "&name=Zo%C3%A9%20Martin&sub=Appel%20vocal%E2%80%A6&avatar="));
    EXPECT_EQ(window->page()->backgroundColor(), QColor(Qt::transparent));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
}

TEST_F(CallWindows, PlacementOfTheMiniWindowBottomRightWithoutFocus) {
    const auto answer = invoke(QStringLiteral("show_call_mini"),
                               QStringLiteral("{roomId: 'r', callerName: 'Zoé', startedTsMs: 0}"));
    ASSERT_TRUE(answer.fulfilled) << answer.value.toString().toStdString();
    EXPECT_EQ(logged().value(0), QStringLiteral("INFO show_call_mini : Zoé"));
    EXPECT_EQ(logged().value(3), QStringLiteral("INFO   → fenêtre call-mini créée et affichée"));

    const QString id = x11_window(mini_title);
    ASSERT_FALSE(id.isEmpty());
    const QRect expected =
        physical(logical_screen().width() - 346, logical_screen().height() - 266, 330, 200);
    EXPECT_TRUE(test::wait_until([&] { return test::x11_geometry(id) == expected; }));
    expect_floating_state(id);
    // Had the window manager given it the focus, Qt would know it by now.
    ASSERT_TRUE(test::window_manager_sync());
    EXPECT_NE(QApplication::activeWindow(), web_host().window(QStringLiteral("call-mini")));
    EXPECT_EQ(web_host()
                  .window(QStringLiteral("call-mini"))
                  ->page()
                  ->requestedUrl()
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://127.0.0.1:9/travalto/floating-call.html?room=r&name=Zo%C3%A9"
                             "&started=0&me=Vous&avMe=&avPeer="));
}

TEST_F(CallWindows, TheMiniWindowsCallStartsNowByTheShellsClockUnlessGiven) {
    const auto answer =
        invoke(QStringLiteral("show_call_mini"), QStringLiteral("{roomId: 'r', callerName: 'n'}"));
    ASSERT_TRUE(answer.fulfilled) << answer.value.toString().toStdString();
    // The test's clock stands still at 2026-12-15 09:00:00 UTC.
    EXPECT_EQ(web_host()
                  .window(QStringLiteral("call-mini"))
                  ->page()
                  ->requestedUrl()
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://127.0.0.1:9/travalto/floating-call.html?room=r&name=n"
                             "&started=1797325200000&me=Vous&avMe=&avPeer="));
}

// The time of day jumps while a call window is open: the open window keeps its call's start,
// and the next call starts at the new time of day, as the user's clock now reads it.
TEST_F(CallWindows, ClockJumpsKeepTheOpenCallsStartAndGiveTheNextOneTheNewTime) {
    ASSERT_TRUE(
        invoke(QStringLiteral("show_call_mini"), QStringLiteral("{roomId: 'r', callerName: 'n'}"))
            .fulfilled);
    WebWindow* open = web_host().window(QStringLiteral("call-mini"));
    ASSERT_NE(open, nullptr);
    const QUrl started = open->page()->requestedUrl();
    EXPECT_TRUE(started.query().contains(QLatin1String("started=1797325200000")));

    for (const auto jump : {-std::chrono::hours(1), std::chrono::hours(25)}) {
        clock->jump(jump);
        ASSERT_TRUE(invoke(QStringLiteral("show_incoming_call"),
                           QStringLiteral("{roomId: 'r', callerName: 'n'}"))
                        .fulfilled);
        EXPECT_EQ(open->page()->requestedUrl(), started);
        invoke(QStringLiteral("close_incoming_call"));
    }
    invoke(QStringLiteral("close_call_mini"));
    ASSERT_TRUE(test::wait_until([] { return !web_host().window(QStringLiteral("call-mini")); }));
    ASSERT_TRUE(
        invoke(QStringLiteral("show_call_mini"), QStringLiteral("{roomId: 'r', callerName: 'n'}"))
            .fulfilled);
    // A day forward from 09:00:00 UTC: 2026-12-16 09:00:00 UTC.
    EXPECT_TRUE(web_host()
                    .window(QStringLiteral("call-mini"))
                    ->page()
                    ->requestedUrl()
                    .query()
                    .contains(QLatin1String("started=1797411600000")));
    clock->jump(-std::chrono::hours(24));
}

TEST_F(CallWindows, ASecondShowRefocusesAndKeepsTheFirstCall) {
    ASSERT_TRUE(invoke(QStringLiteral("show_incoming_call"),
                       QStringLiteral("{roomId: 'a', callerName: 'Premier', callerSub: ''}"))
                    .fulfilled);
    WebWindow* first = web_host().window(QStringLiteral("incoming-call"));
    ASSERT_NE(first, nullptr);
    const QUrl first_url = first->page()->requestedUrl();
    EXPECT_TRUE(first_url.toString(QUrl::FullyEncoded).contains(QLatin1String("&sub=&avatar=")));

    first->showMinimized();
    web_host().window(QStringLiteral("main"))->activateWindow();
    const auto again = invoke(QStringLiteral("show_incoming_call"),
                              QStringLiteral("{roomId: 'b', callerName: 'Second'}"));
    ASSERT_TRUE(again.fulfilled);
    EXPECT_TRUE(again.value.isNull());
    EXPECT_EQ(logged().mid(logged().size() - 2),
              QStringList({QStringLiteral("INFO show_incoming_call : Second (b)"),
                           QStringLiteral("INFO   → existait déjà, re-focusée")}));
    EXPECT_EQ(web_host().window(QStringLiteral("incoming-call")), first);
    EXPECT_EQ(first->page()->requestedUrl(), first_url);
    EXPECT_TRUE(test::wait_until([&] { return !first->isMinimized() && first->isVisible(); }));
}

TEST_F(CallWindows, ClosingWorksWithAndWithoutAWindow) {
    for (const QString& command :
         {QStringLiteral("close_incoming_call"), QStringLiteral("close_call_mini")}) {
        const auto answer = invoke(command);
        EXPECT_TRUE(answer.fulfilled);
        EXPECT_TRUE(answer.value.isNull());
    }
    EXPECT_TRUE(logged().isEmpty()) << logged().join('|').toStdString();
    ASSERT_TRUE(
        invoke(QStringLiteral("show_call_mini"), QStringLiteral("{roomId: 'r', callerName: 'n'}"))
            .fulfilled);
    ASSERT_FALSE(x11_window(mini_title).isEmpty());
    EXPECT_TRUE(invoke(QStringLiteral("close_call_mini")).fulfilled);
    EXPECT_TRUE(test::wait_until(
        [] { return test::find_windows(QStringLiteral("^Appel en cours$")).isEmpty(); }));
}

TEST_F(CallWindows, ArgumentErrorsReachThePageAndOpenNothing) {
    const struct {
        const char* command;
        const char* args;
        const char* error;
    } cases[] = {
        {"show_incoming_call", "{callerName: 'n'}",
         "invalid args `roomId` for command `show_incoming_call`: command show_incoming_call "
         "missing required key roomId"},
        {"show_incoming_call", "{roomId: 'r', callerName: 'n', avatarUrl: 3}",
         "invalid args `avatarUrl` for command `show_incoming_call`: invalid type: integer `3`, "
         "expected a string"},
        {"show_call_mini", "{roomId: 'r', callerName: 'n', startedTsMs: -1}",
         "invalid args `startedTsMs` for command `show_call_mini`: invalid value: integer `-1`, "
         "expected u64"},
        {"show_call_mini", "{roomId: 'r', callerName: 'n', startedTsMs: 1.5}",
         "invalid args `startedTsMs` for command `show_call_mini`: invalid type: floating point "
         "`1.5`, expected u64"},
        {"show_call_mini", "{roomId: 'r', callerName: null}",
         "invalid args `callerName` for command `show_call_mini`: invalid type: null, expected a "
         "string"},
    };
    for (const auto& c : cases) {
        const auto answer = invoke(QLatin1String(c.command), QLatin1String(c.args));
        EXPECT_FALSE(answer.fulfilled) << c.args;
        EXPECT_EQ(answer.value.toString(), QString::fromUtf8(c.error));
    }
    // A command that goes through after them: whatever the refused ones set off ran before it.
    ASSERT_TRUE(invoke(QStringLiteral("app_version")).fulfilled);
    EXPECT_TRUE(logged().isEmpty()) << logged().join('|').toStdString();
    EXPECT_EQ(web_host().window(QStringLiteral("incoming-call")), nullptr);
    EXPECT_EQ(web_host().window(QStringLiteral("call-mini")), nullptr);
}

TEST_F(CallWindows, TwoOverlappingShowsOpenOneWindow) {
    const auto answer = test::eval_async(main_page(), QStringLiteral(R"(
        const show = name => window.__TRAVALTO__.invoke('show_call_mini', {roomId: 'r', callerName: name})
            .then(v => 'ok:' + v, e => 'err:' + e);
        return (await Promise.all([show('a'), show('b')])).join('|');)"));
    EXPECT_EQ(answer.value.toString(), QStringLiteral("ok:null|ok:null"));
    EXPECT_TRUE(web_host()
                    .window(QStringLiteral("call-mini"))
                    ->page()
                    ->requestedUrl()
                    .toString()
                    .contains(QLatin1String("name=a")));
}

// Ends the event loop: a CTest entry of its own.
TEST(Lifecycle, ACallWindowKeepsTheProgramAliveAfterTheMainWindowCloses) {
    ASSERT_TRUE(
        invoke(QStringLiteral("show_call_mini"), QStringLiteral("{roomId: 'r', callerName: 'n'}"))
            .fulfilled);
    WebWindow* main = web_host().window(QStringLiteral("main"));
    bool mini_alone = false;
    // Two turns of the loop after the main window is gone: an exit that its closing asked for
    // at once, or queued for the next turn, ends the loop before this step runs (events queued
    // during a turn wait for the next one).
    const auto check_mini_alone = [&] {
        WebWindow* mini = web_host().window(QStringLiteral("call-mini"));
        mini_alone = !web_host().window(QStringLiteral("main")) && mini;
        if (mini) {
            mini->close();
        }
    };
    QObject::connect(main, &QObject::destroyed, [&] {
        QTimer::singleShot(0, [&] { QTimer::singleShot(0, check_mini_alone); });
    });
    QTimer::singleShot(0, main, [main] { main->close(); });
    QTimer::singleShot(15000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(mini_alone);
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    travalto::test::ShellTestSetup setup;
    setup.context = travalto::test::blank_page_context(QStringLiteral("/crm.html"));
    travalto::clock = &travalto::test::use_manual_clock(setup);
    setup.commands = travalto::program_commands();
    return travalto::test::run_shell_tests(argc, argv, std::move(setup));
}
