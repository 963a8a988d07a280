// The CRM while its main window is minimised, against the server double: a page timer chained
// every second, the way the CRM polls, keeps its rate long after the window was minimised, and a
// call the poll learns of meanwhile opens its window at once.
//
// The engine wakes a hidden page's timers at most once a second (a timer chained every second
// then fires every other second), and once a minute after the page has been hidden for five
// minutes. By default this test cuts those five minutes to five seconds with the engine's own
// feature parameter; with --real-time it keeps them and counts after more than five minutes
// minimised (about ten minutes in all: CTest label "long").
#include "app/program_commands.h"
#include "calls/spare_call_page.h"
#include "shell/web_engine_plugin.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/demo_server.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace travalto {
namespace {

using namespace std::chrono_literals;

struct Timing {
    // Features with parameters for the engine's page processes (tests/support/renderer-with-
    // features), none for the engine's own behaviour.
    const char* renderer_features;
    std::chrono::seconds minimised_before; // minimised that long before the count starts
    std::chrono::seconds counted;          // the span whose firings are counted
};

const Timing shortened{"IntensiveWakeUpThrottling:grace_period_seconds/5", 10s, 24s};
const Timing real_time{"", 5min + 10s, 120s};
const Timing* timing = &shortened;

// At least 100 firings in 120 s: five in six of the timer's one-second beats.
int least_firings() {
    return static_cast<int>(std::ceil(static_cast<double>(timing->counted.count()) * 100 / 120));
}

using test::shell;
using test::web_host;

test::DemoServer* server = nullptr;

WebWindow& main_window() {
    return *web_host().window(QStringLiteral("main"));
}

QString main_window_id() {
    return QString::number(main_window().winId());
}

// The CRM page, loaded afresh, with its poll: a timer chained every second that notes each
// firing in the page's own clock and, once the server has told it of a call (here, the test
// puts the call in window.__call), opens the call window. An animation counts the frames the
// page draws.
bool crm_polling() {
    QWebEnginePage* page = main_window().page();
    bool finished = false;
    QObject watching;
    QObject::connect(page, &QWebEnginePage::loadFinished, &watching,
                     [&finished] { finished = true; });
    const QUrl crm(QString::fromStdString(server->origin()) + QStringLiteral("/travalto/"));
    page->load(crm);
    if (!test::wait_until([&finished] { return finished; }) || page->url() != crm) {
        return false;
    }
    return test::eval_async(page, QStringLiteral(R"(
        window.__firings = [];
        window.__call = null;
        const poll = () => {
            window.__firings.push(performance.now());
            if (window.__call) {
                window.runCommand('show_incoming_call', window.__call).catch(() => {});
                window.__call = null;
            }
            setTimeout(poll, 1000);
        };
        setTimeout(poll, 1000);
        window.__frames = 0;
        const draw = () => {
            ++window.__frames;
            requestAnimationFrame(draw);
        };
        requestAnimationFrame(draw);)"))
        .fulfilled;
}

double page_clock() {
    return test::eval_async(main_window().page(), QStringLiteral("return performance.now();"))
        .value.toDouble();
}

int frames_drawn() {
    return test::eval_async(main_window().page(), QStringLiteral("return window.__frames;"))
        .value.toInt();
}

struct Count {
    int firings = 0;
    double longest_gap_ms = 0; // between firings, or from an end of the span to the nearest one
    int frames = 0;            // drawn by the page
};

Count firings_between(double from_ms, double to_ms) {
    const QVariantList stamps =
        test::eval_async(main_window().page(), QStringLiteral("return window.__firings;"))
            .value.toList();
    Count count;
    double previous = from_ms;
    for (const QVariant& stamp : stamps) {
        const double at = stamp.toDouble();
        if (at < from_ms || at > to_ms) {
            continue;
        }
        ++count.firings;
        count.longest_gap_ms = std::max(count.longest_gap_ms, at - previous);
        previous = at;
    }
    count.longest_gap_ms = std::max(count.longest_gap_ms, to_ms - previous);
    return count;
}

// Lets pass the time that a measure is about.
void wait_out(const QDeadlineTimer& end) {
    test::wait_until([&end] { return end.hasExpired(); },
                     std::chrono::milliseconds(end.remainingTime()) + 10s);
}

// The page's firings and frames over the counted span, from now on.
Count count_firings(const char* what) {
    const int frames_before = frames_drawn();
    const double from = page_clock();
    wait_out(QDeadlineTimer(timing->counted));
    Count count = firings_between(from, page_clock());
    count.frames = frames_drawn() - frames_before;
    std::printf("%s: %d firings in %lld s, longest gap %.0f ms, %d frames drawn\n", what,
                count.firings, static_cast<long long>(timing->counted.count()),
                count.longest_gap_ms, count.frames);
    std::fflush(stdout);
    return count;
}

// Minimised as a user does it, through the window manager, which then reports the window
// hidden and iconic; Qt has taken note.
bool minimise() {
    test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), main_window_id()});
    return test::window_manager_sync() && test::wait_until([] {
               return test::x11_net_wm_state(main_window_id())
                          .contains(QStringLiteral("_NET_WM_STATE_HIDDEN")) &&
                      main_window().isMinimized();
           });
}

class MinimisedCrm : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(crm_polling()); }
    void TearDown() override {
        main_window().reveal();
        test::window_manager_sync();
        test::wait_until([] { return !main_window().isMinimized(); });
        if (WebWindow* call = web_host().window(QStringLiteral("incoming-call"))) {
            call->close();
        }
    }
};

// Minimised, the page draws nothing, and draws again once the window is restored.
TEST_F(MinimisedCrm, APollingTimerKeepsItsRateLongAfterTheWindowIsMinimised) {
    const Count shown = count_firings("shown");
    EXPECT_GE(shown.firings, least_firings());
    EXPECT_GT(shown.frames, 10);

    const QDeadlineTimer minimised_long_enough(timing->minimised_before);
    ASSERT_TRUE(minimise());
    wait_out(minimised_long_enough);
    const Count minimised = count_firings("minimised");
    EXPECT_GE(minimised.firings, least_firings());
    EXPECT_LT(minimised.longest_gap_ms, 5000);
    EXPECT_LT(minimised.frames, 10);

    main_window().reveal();
    const int frames = frames_drawn();
    EXPECT_TRUE(test::wait_until([frames] { return frames_drawn() > frames + 10; }));
}

// Learnt of by the poll long after the window was minimised, a call opens its window within a
// few of the poll's beats, as while the window is shown.
TEST_F(MinimisedCrm, ACallLearntWhileMinimisedOpensItsWindowAtOnce) {
    const QDeadlineTimer minimised_long_enough(timing->minimised_before);
    ASSERT_TRUE(minimise());
    wait_out(minimised_long_enough);

    QElapsedTimer waiting;
    waiting.start();
    main_window().page()->runJavaScript(
        QStringLiteral("window.__call = {roomId: 'salle-42', callerName: 'Zoé Martin'};"));
    EXPECT_TRUE(test::wait_until(
        [] { return !test::find_windows(QStringLiteral("^Appel entrant — Travalto$")).isEmpty(); },
        5s))
        << "no call window " << waiting.elapsed() << " ms after the call was known";
    std::printf("call window shown %lld ms after the call was known\n",
                static_cast<long long>(waiting.elapsed()));
    const auto answers =
        test::eval_async(main_window().page(), QStringLiteral("return window.__results;"));
    EXPECT_EQ(answers.value.toList().value(0).toMap().value(QStringLiteral("ok")), QVariant(true));
    EXPECT_TRUE(main_window().isMinimized());
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--real-time") == 0) {
            travalto::timing = &travalto::real_time;
        }
    }
    if (*travalto::timing->renderer_features) {
        qputenv("TRAVALTO_TEST_RENDERER_FEATURES", travalto::timing->renderer_features);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
                                               " --renderer-cmd-prefix=" RENDERER_WITH_FEATURES)
                                                  .trimmed());
    }
    return travalto::test::with_crm_server([&](travalto::test::DemoServer& server) {
        travalto::server = &server;
        travalto::test::ShellTestSetup setup = travalto::test::crm_shell_setup(server);
        setup.commands = travalto::program_commands();
        setup.prepare = [](travalto::Application&) -> travalto::Result<void> {
            travalto::test::spare_call_page().keep();
            return {};
        };
        return travalto::test::run_shell_tests(argc, argv, std::move(setup));
    });
}
