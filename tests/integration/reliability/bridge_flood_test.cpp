// A CRM page that floods the command bridge, against the server double whose origin is the
// CRM's: every call is answered or refused, the main thread keeps turning, memory comes back,
// and what pages can put into the log stays within their share.
#include "app/program_commands.h"
#include "core/app_builder.h"
#include "logging/log.h"
#include "logging/log_sink.h"
#include "logging/page_record_budget.h"
#include "shell/idle_memory_trim.h"
#include "shell/web_engine_plugin.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/demo_server.h"
#include "support/log_capture.h"
#include "support/page_eval.h"
#include "support/process_memory.h"
#include "support/shell_tests.h"
#include "support/versions.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) // GCC
#define FLOOD_TEST_ADDRESS_SANITIZER
#elif defined(__has_feature) // Clang, which defines the former from version 16 only
#if __has_feature(address_sanitizer)
#define FLOOD_TEST_ADDRESS_SANITIZER
#endif
#endif

#if defined(FLOOD_TEST_ADDRESS_SANITIZER)
// AddressSanitizer's allocator interface (GCC ships the library, not its header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
constexpr bool under_address_sanitizer = true;
#else
constexpr bool under_address_sanitizer = false;
#endif

namespace travalto {
namespace {

using namespace std::chrono_literals;

test::DemoServer* server = nullptr;
QString log_path;
std::atomic<int> console_records{0}; // every record of the engine's "js" target
QtMessageHandler sink_handler = nullptr;

void count_console_records(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (context.category && qstrcmp(context.category, "js") == 0 && type != QtDebugMsg) {
        ++console_records;
    }
    sink_handler(type, context, message);
}

QWebEnginePage* crm_page() {
    WebWindow* main = test::web_host().window(QStringLiteral("main"));
    const QUrl crm(QString::fromStdString(server->origin()) + QStringLiteral("/travalto/"));
    if (main->page()->url() != crm) {
        main->page()->load(crm);
        EXPECT_TRUE(test::wait_until([&] { return main->page()->url() == crm; }));
        EXPECT_TRUE(test::wait_loaded(main->page()));
    }
    return main->page();
}

// Runs a script that sets window.__done when it has finished, and waits for it, however long
// the page takes (eval_async gives up after 20 seconds).
QVariant run_until_done(QWebEnginePage* page, const QString& script,
                        std::chrono::milliseconds timeout = 10min) {
    page->runJavaScript(QStringLiteral("window.__done = undefined; (async () => { %1 })()"
                                       ".then(v => { window.__done = v; },"
                                       " e => { window.__done = 'threw: ' + e; });")
                            .arg(script));
    QVariant done;
    test::wait_until(
        [&] {
            done =
                test::script_value(page, QStringLiteral("window.__done"), 30s).value_or(QVariant());
            return done.isValid() && !done.isNull();
        },
        timeout);
    return done;
}

// Bytes held by live allocations of this process, whichever allocator serves them.
qint64 heap_in_use_kib() {
#if defined(FLOOD_TEST_ADDRESS_SANITIZER)
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<qint64>((heap.uordblks + heap.hblkhd) / 1024);
#endif
}

using test::resident_kib;

QStringList log_lines() {
    return test::file_lines(log_path);
}

// How late a 10 ms timer of the main thread fires, sampled from outside the page.
class LoopLatency {
public:
    LoopLatency() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ > 0) {
                late_ms_.push_back(std::max<double>(0, (now - last_) / 1e6 - 10));
            }
            last_ = now;
        });
        clock_.start();
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.start(10);
    }
    std::size_t samples() const { return late_ms_.size(); }
    double percentile(double p) {
        if (late_ms_.empty()) {
            return -1;
        }
        std::vector<double> sorted = late_ms_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    std::vector<double> late_ms_;
};

// 100,000 calls as fast as the page can make them: valid ones, unknown names, arguments of
// the wrong type or missing, and now and then arguments past the 1 MiB bound. Each settles
// with what its kind expects; the script counts those that do.
const QString flood_script = QStringLiteral(R"(
    const invoke = window.__TRAVALTO__.invoke;
    const big = 'x'.repeat(1100000);
    const total = TOTAL;
    let settled = 0, expected = 0;
    let finish;
    const all = new Promise(resolve => { finish = resolve; });
    const unexpected = [];
    const check = (call, test) => call.then(v => [true, v], e => [false, e]).then(([ok, v]) => {
      if (test(ok, v)) { ++expected; } else if (unexpected.length < 3) { unexpected.push(String(v)); }
      if (++settled === total) { finish(); }
    });
    for (let i = 0; i < total; ++i) {
      switch (i % 5) {
      case 0: check(invoke('app_version'), (ok, v) => ok && v === VERSION); break;
      case 1: check(invoke('nope_' + i), (ok, e) => !ok && e === 'Command nope_' + i + ' not found'); break;
      case 2: check(invoke('show_incoming_call', {callerName: i}),
                    (ok, e) => !ok && e === 'invalid args `roomId` for command `show_incoming_call`: ' +
                                            'command show_incoming_call missing required key roomId'); break;
      case 3: check(invoke('show_call_mini', {roomId: 5, callerName: 'n'}),
                    (ok, e) => !ok && e === 'invalid args `roomId` for command `show_call_mini`: ' +
                                            'invalid type: integer `5`, expected a string'); break;
      default:
        if (i % 5000 === 4) {
          check(invoke('app_version', {pad: big}),
                (ok, e) => !ok && e === 'invalid args for command `app_version`: arguments exceed 1048576 bytes');
        } else {
          check(invoke('close_call_mini'), (ok, v) => ok && v === null);
        }
      }
    }
    await all;
    return settled + ',' + expected + (unexpected.length ? ' ' + JSON.stringify(unexpected) : '');)");

QString flood_of(int total) {
    return QString(flood_script)
        .replace(QStringLiteral("TOTAL"), QString::number(total))
        .replace(QStringLiteral("VERSION"),
                 QStringLiteral("'%1'").arg(QString::fromStdString(test::current_version())));
}

TEST(BridgeFlood, EveryCallIsAnsweredTheLoopKeepsTurningAndMemoryComesBack) {
    QWebEnginePage* page = crm_page();
    // A first, smaller round so that what stays allocated for good is counted before.
    ASSERT_EQ(run_until_done(page, flood_of(10000)).toString(), QStringLiteral("10000,10000"));
    const qint64 heap_before = heap_in_use_kib();
    const qint64 before = resident_kib();
    const qsizetype log_before = log_lines().size();
    QSignalSpy given_back(&test::web_host().memory_trim(), &IdleMemoryTrim::given_back);

    LoopLatency latency;
    QElapsedTimer took;
    took.start();
    const QVariant done = run_until_done(page, flood_of(100000));
    const double seconds = took.elapsed() / 1000.0;
    const qint64 heap_at_end = heap_in_use_kib();
    const qint64 after = resident_kib();

    EXPECT_EQ(done.toString(), QStringLiteral("100000,100000"));
    EXPECT_GT(latency.samples(), 0u) << "the main thread never turned during the flood";

    // What the flood allocated is given back: the live heap returns to its level, give or take
    // what the engine keeps in its caches (a twentieth, or 4 MiB on a small heap).
    const qint64 allowance = std::max<qint64>(4096, heap_before / 20);
    const bool heap_came_back =
        test::wait_until([&] { return heap_in_use_kib() <= heap_before + allowance; }, 60s);
    const qint64 heap_after = heap_in_use_kib();
    // Quiet now: the program gives back what the flood left free, by itself, and the process's
    // resident size as the system counts it comes back near its level (under AddressSanitizer,
    // whose allocator serves the sanitized build, through its purge: its quarantine and free
    // pages).
    const qint64 allowed_kib = before + 80 * 1024;
    QElapsedTimer quiet;
    quiet.start();
    const bool given_back_after_flood =
        test::wait_until([&] { return given_back.count() > 0; }, 60s);
    const bool resident_came_back =
        test::wait_until([&] { return resident_kib() <= allowed_kib; }, 60s);
    const double given_back_after = quiet.elapsed() / 1000.0;
    const qint64 trimmed = resident_kib();
    std::printf(
        "flood: 100000 calls in %.1f s; main-thread timer lateness p50 %.1f ms, p99 %.1f "
        "ms, max %.1f ms over %zu samples; live heap %lld KiB before, %lld KiB at the "
        "end of the flood, %lld KiB after (%+lld KiB); resident memory %lld KiB before, "
        "%lld KiB at the end, %lld KiB once the program gave back its free pages (%.1f s after "
        "the flood%s)\n",
        seconds, latency.percentile(0.5), latency.percentile(0.99), latency.percentile(1.0),
        latency.samples(), static_cast<long long>(heap_before), static_cast<long long>(heap_at_end),
        static_cast<long long>(heap_after), static_cast<long long>(heap_after - heap_before),
        static_cast<long long>(before), static_cast<long long>(after),
        static_cast<long long>(trimmed), given_back_after,
        under_address_sanitizer ? ", AddressSanitizer's allocator" : "");
    EXPECT_TRUE(heap_came_back) << heap_after - heap_before << " KiB more than before the flood";
    EXPECT_TRUE(given_back_after_flood) << "no quiet moment after the flood gave memory back";
    EXPECT_TRUE(resident_came_back) << "resident: " << before << " KiB before, " << after
                                    << " KiB at the end, " << trimmed << " KiB a minute later";
    // No call of the flood is a line of the log: refused arguments and names are the page's.
    EXPECT_EQ(log_lines().mid(log_before).filter(QStringLiteral("[travalto_desktop]")),
              QStringList());
}

// A page that writes to the console in a loop, and asks for the program's own pages, each request
// refused to it with a warn line, cannot push the program's own lines out of the log: page
// records take their budget, and one line counts those left out.
TEST(BridgeFlood, PageRecordsTakeTheirShareOfTheLogAndNoMore) {
    QWebEnginePage* page = crm_page();
    QElapsedTimer took;
    took.start();
    log_info(QStringLiteral("ligne du programme avant le flot"));
    const int console_before = console_records;
    const qsizetype lines_before = log_lines().size();

    ASSERT_EQ(run_until_done(page, QStringLiteral(R"(
        for (let i = 0; i < 100000; ++i) { console.warn('flot ' + i + ' ' + 'y'.repeat(i % 200)); }
        return 'ok';)"))
                  .toString(),
              QStringLiteral("ok"));
    ASSERT_TRUE(test::wait_until([&] { return console_records - console_before >= 100000; }, 5min))
        << console_records - console_before;

    const int refusals = 20000;
    ASSERT_EQ(run_until_done(page, QStringLiteral(R"(
        // In rounds of 500: of 20,000 requests at once, thousands never reach the shell.
        const load = i => new Promise(resolve => {
          const image = new Image();
          image.onload = () => resolve(0);
          image.onerror = () => resolve(1);
          image.src = 'travalto://app/page.png?' + i;
        });
        const loads = [];
        for (let i = 0; i < %1; i += 500) {
          loads.push(...await Promise.all(Array.from({length: 500}, (_, j) => load(i + j))));
        }
        return String(loads.reduce((a, b) => a + b, 0));)")
                                       .arg(refusals))
                  .toString(),
              QString::number(refusals));
    const int page_records = console_records - console_before + refusals;

    // The program's next line of its own brings the count of what was left out.
    log_info(QStringLiteral("ligne du programme après le flot"));

    const QStringList lines = log_lines();
    ASSERT_GE(lines.size(), lines_before);
    const QStringList since = lines.mid(lines_before);
    EXPECT_TRUE(lines.filter(QStringLiteral("ligne du programme avant le flot")).size() == 1)
        << "the program's own line was pushed out";
    EXPECT_TRUE(since.last().endsWith(QStringLiteral("ligne du programme après le flot")));
    qint64 page_bytes = 0;
    int written = 0;
    int omitted = 0;
    static const QRegularExpression summary(
        QStringLiteral(R"(\[travalto_desktop\]\[WARN\] … (\d+) messages de la page omis$)"));
    for (const QString& line : since) {
        if (line.contains(QStringLiteral("][js][")) ||
            line.contains(QStringLiteral("[WARN] Adresse travalto://app/page.png?"))) {
            ++written;
            page_bytes += line.toUtf8().size() + 1;
        } else if (const auto match = summary.match(line); match.hasMatch()) {
            omitted += match.captured(1).toInt();
        }
    }
    std::printf("page records: %d, written %d (%lld bytes), left out %d\n", page_records, written,
                static_cast<long long>(page_bytes), omitted);
    EXPECT_EQ(written + omitted, page_records);
    EXPECT_GT(written, 0);
    // The budget, and what it regained while the test ran.
    const double capacity = PageRecordBudget::default_capacity;
    const double regained =
        took.elapsed() / 1000.0 /
        std::chrono::duration<double>(PageRecordBudget::default_refill_period).count() * capacity;
    EXPECT_LE(page_bytes, capacity + regained) << regained;
}

// A page that opens and closes both call windows a thousand times, as fast as it can, then
// opens them once more: nothing crashes and the windows are those of the last calls.
TEST(CallWindowLoop, AThousandOpeningsAndClosingsEndAsTheLastCallsSay) {
    QWebEnginePage* page = crm_page();
    const QVariant done = run_until_done(page, QStringLiteral(R"(
        const invoke = window.__TRAVALTO__.invoke;
        const calls = [];
        for (let i = 0; i < 1000; ++i) {
          calls.push(invoke('show_incoming_call', {roomId: 'r' + i, callerName: 'Zoé'}));
          calls.push(invoke('show_call_mini', {roomId: 'r' + i, callerName: 'Zoé'}));
          calls.push(invoke('close_incoming_call'));
          calls.push(invoke('close_call_mini'));
        }
        const settled = await Promise.allSettled(calls);
        const refused = settled.filter(s => s.status !== 'fulfilled').map(s => s.reason);
        await invoke('show_incoming_call', {roomId: 'fin', callerName: 'Zoé'});
        await invoke('show_call_mini', {roomId: 'fin', callerName: 'Zoé'});
        return settled.length + ' settled, refused: ' + JSON.stringify(refused.slice(0, 3));)"));
    EXPECT_EQ(done.toString(), QStringLiteral("4000 settled, refused: []"));

    for (const char* label : {"incoming-call", "call-mini"}) {
        WebWindow* window = test::web_host().window(QString::fromLatin1(label));
        ASSERT_NE(window, nullptr) << label;
        EXPECT_TRUE(test::wait_until([&] {
            return window->page()->url().query().startsWith(QStringLiteral("room=fin&"));
        })) << label
            << " " << window->page()->url().toString().toStdString();
    }
    EXPECT_TRUE(run_until_done(page, QStringLiteral("await window.__TRAVALTO__.invoke("
                                                    "'close_incoming_call'); await window."
                                                    "__TRAVALTO__.invoke('close_call_mini'); "
                                                    "return 'ok';"))
                    .toString() == QStringLiteral("ok"));
    EXPECT_TRUE(test::wait_until([] {
        return !test::web_host().window(QStringLiteral("incoming-call")) &&
               !test::web_host().window(QStringLiteral("call-mini"));
    }));
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    return travalto::test::with_crm_server([&](travalto::test::DemoServer& server) {
        travalto::server = &server;
        QTemporaryDir logs;
        travalto::log_path = logs.filePath(QStringLiteral("Travalto.log"));
        travalto::test::ShellTestSetup setup = travalto::test::crm_shell_setup(server);
        setup.commands = travalto::program_commands();
        setup.prepare = [](travalto::Application&) -> travalto::Result<void> {
            if (auto installed = travalto::install_log_sink(travalto::log_path.toStdString());
                !installed) {
                return installed;
            }
            travalto::sink_handler = qInstallMessageHandler(travalto::count_console_records);
            return {};
        };
        return travalto::test::run_shell_tests(argc, argv, std::move(setup));
    });
}
