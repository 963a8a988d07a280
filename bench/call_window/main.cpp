// Cold opens of the call windows through the real bridge and the real shell:
// from the page's invoke() to the window mapped and to its page loaded.
// Run it inside tests/support/x11-session.
#include "event_wait.h"
#include "floating_server.h"
#include "open_probe.h"
#include "peer.h"
#include "process_tree.h"
#include "shell/web_engine_plugin.h"
#include "shell/web_host.h"
#include "summary.h"

#include "app/program_commands.h"
#include "calls/call_commands.h"
#include "calls/spare_call_page.h"
#include "core/app_builder.h"
#include "core/shell.h"
#include "shell/web_window.h"

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>

namespace travalto::bench {
namespace {

using namespace std::chrono_literals;

struct Options {
    int opens = 20;
    std::string mode = "baseline"; // baseline | process-per-site
    bool spare = true;             // the program's spare call page, as after sign-in
    bool remote_main = true;       // the CRM stand-in from the server, as after sign-in
    std::string flags;             // extra Chromium switches, to try one out
    bool peer = true;
    std::string chromium = "/usr/bin/chromium";
};

struct Kind {
    QString label;
    QString show;
    QString close;
    QString args;
    std::string path;
    QSize size;
};

const Kind incoming{QStringLiteral("incoming-call"),
                    QStringLiteral("show_incoming_call"),
                    QStringLiteral("close_incoming_call"),
                    QStringLiteral("{roomId: 'salle-42', callerName: 'Zoé Martin'}"),
                    "/travalto/floating-incoming.html",
                    QSize(320, 440)};
const Kind mini{QStringLiteral("call-mini"),
                QStringLiteral("show_call_mini"),
                QStringLiteral("close_call_mini"),
                QStringLiteral("{roomId: 'salle-42', callerName: 'Zoé Martin'}"),
                "/travalto/floating-call.html",
                QSize(330, 200)};

QCoro::Task<CommandAnswer> timed(CommandHandler inner, OpenProbe* probe, Shell& shell,
                                 CommandCaller caller, nlohmann::json args) {
    probe->command_started();
    QCoro::Task<CommandAnswer> running = inner(shell, std::move(caller), std::move(args));
    CommandAnswer answer = co_await running;
    probe->command_returned();
    co_return answer;
}

// The call windows' commands, timed.
void add_timed_call_commands(CommandTable& table, WebHost& host, SpareCallPage& spare,
                             OpenProbe** probe) {
    add_call_commands(table, host, spare);
    for (const char* name : {"show_incoming_call", "show_call_mini"}) {
        CommandHandler inner = *table.find(name);
        table.add(name, [inner, probe](Shell& shell, CommandCaller caller, nlohmann::json args) {
            return timed(inner, *probe, shell, caller, std::move(args));
        });
    }
}

double ms(Clock::time_point from, std::optional<Clock::time_point> to) {
    return to ? std::chrono::duration<double, std::milli>(*to - from).count() : -1;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    if (values.empty()) {
        return 0;
    }
    const auto rank = static_cast<std::size_t>(std::max(1.0, std::ceil(p * values.size())));
    return values[rank - 1];
}

struct Series {
    std::vector<double> bridge, returned, renderer, started, request, nav_start, exposed, loaded;
    std::vector<double> response_end, dom_interactive, load_event_end; // the page's own clock
    // From invoke() in the main page to the call page's load event end, both pages' clocks: the
    // figure set beside the peer's window.open() -> load event end.
    std::vector<double> page_to_load_event;
    int renderer_reused = 0;
};

// The page's navigation timing: when it started (epoch ms) and how long to its load event end.
struct PageTiming {
    double time_origin_ms = 0;
    double response_end_ms = 0;
    double dom_interactive_ms = 0;
    double load_event_end_ms = 0;
};

std::optional<PageTiming> page_timing(QWebEnginePage* page) {
    std::optional<PageTiming> timing;
    bool answered = false;
    page->runJavaScript(
        QStringLiteral(
            "(() => { const n = performance.getEntriesByType('navigation')[0];"
            " return n ? [performance.timeOrigin, n.responseEnd, n.domInteractive, n.loadEventEnd]"
            " : []; })()"),
        [&](const QVariant& value) {
            const QVariantList list = value.toList();
            if (list.size() == 4) {
                timing = PageTiming{list[0].toDouble(), list[1].toDouble(), list[2].toDouble(),
                                    list[3].toDouble()};
            }
            answered = true;
        });
    spin_until([&] { return answered; }, 5s);
    return timing;
}

double epoch_ms(std::chrono::system_clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

double boot_ms(timespec at) {
    return static_cast<double>(at.tv_sec) * 1000.0 + static_cast<double>(at.tv_nsec) / 1e6;
}

// When the process started, in ms since boot (the kernel counts in clock ticks).
double process_start_ms(qint64 pid) {
    const auto stat = process_stat(static_cast<pid_t>(pid));
    return stat ? static_cast<double>(stat->started) * 1000.0 /
                      static_cast<double>(ticks_per_second())
                : -1;
}

// One open, timed from `origin`, the command's start.
void record(Series& series, const OpenTimes& t, Clock::time_point origin,
            std::chrono::system_clock::time_point origin_wall, timespec origin_boot,
            double renderer_started_ms, std::optional<Clock::time_point> request,
            std::optional<PageTiming> timing, bool reused,
            std::optional<double> invoked_page_ms = std::nullopt) {
    if (t.command) {
        series.bridge.push_back(ms(t.invoked, *t.command));
    }
    series.returned.push_back(ms(origin, t.returned));
    series.renderer.push_back(renderer_started_ms - boot_ms(origin_boot));
    series.started.push_back(ms(origin, t.started));
    series.request.push_back(ms(origin, request));
    series.exposed.push_back(ms(origin, t.exposed));
    series.loaded.push_back(ms(origin, t.loaded));
    if (timing) {
        series.nav_start.push_back(timing->time_origin_ms - epoch_ms(origin_wall));
        const double nav = timing->time_origin_ms - epoch_ms(origin_wall);
        series.response_end.push_back(nav + timing->response_end_ms);
        series.dom_interactive.push_back(nav + timing->dom_interactive_ms);
        series.load_event_end.push_back(nav + timing->load_event_end_ms);
        if (invoked_page_ms) {
            series.page_to_load_event.push_back(timing->time_origin_ms + timing->load_event_end_ms -
                                                *invoked_page_ms);
        }
    }
    series.renderer_reused += reused;
}

void print(const std::string& name, const Series& s) {
    const auto row = [](const char* what, const std::vector<double>& v) {
        if (v.empty()) {
            return;
        }
        std::printf("  %-48s %8.1f %8.1f %8.1f %8.1f\n", what, percentile(v, 0.5),
                    percentile(v, 0.95), *std::min_element(v.begin(), v.end()),
                    *std::max_element(v.begin(), v.end()));
    };
    std::printf("\n%-52s %8s %8s %8s %8s\n",
                (name + ", " + std::to_string(s.loaded.size()) + " cold opens (ms)").c_str(), "p50",
                "p95", "min", "max");
    const auto label = [](const char* what) { return std::string("command -> ") + what; };
    row("invoke() -> command handler entered", s.bridge);
    row(label("handler returned (window shown)").c_str(), s.returned);
    row(label("renderer process created (10 ms res.)").c_str(), s.renderer);
    row(label("loadStarted").c_str(), s.started);
    row(label("page request at the server").c_str(), s.request);
    row(label("navigation start (page's clock)").c_str(), s.nav_start);
    row(label("window exposed (mapped)").c_str(), s.exposed);
    row(label("loadFinished").c_str(), s.loaded);
    row(label("response end (page's clock)").c_str(), s.response_end);
    row(label("DOM interactive (page's clock)").c_str(), s.dom_interactive);
    row(label("load event end (page's clock)").c_str(), s.load_event_end);
    row("page's invoke() -> load event end (page clocks)", s.page_to_load_event);
    std::vector<double> total;
    for (std::size_t i = 0; i < s.loaded.size(); ++i) {
        total.push_back(s.bridge[i] + s.loaded[i]);
    }
    row("invoke() -> loadFinished", total);
    const double p50 = percentile(s.loaded, 0.5);
    std::printf("  goal: p50 to the load event <= 150 ms: %s (%.2f x goal); the page's renderer "
                "was already running in %d of %zu opens\n",
                p50 <= 150 ? "met" : "NOT met", p50 / 150.0, s.renderer_reused, s.loaded.size());
}

// The load event of each window beside the peer's, who opens the same addresses from its CRM
// page with window.open().
void print_against_peer(const std::map<QString, Series>& program, const PeerResults& peer) {
    const auto row = [](const std::string& what, const std::vector<double>& v) {
        if (v.empty()) {
            std::printf("  %-52s %8s\n", what.c_str(), "-");
            return;
        }
        std::printf("  %-52s %8.1f %8.1f %8.1f %8.1f\n", what.c_str(), percentile(v, 0.5),
                    percentile(v, 0.95), *std::min_element(v.begin(), v.end()),
                    *std::max_element(v.begin(), v.end()));
    };
    std::printf("\n%-54s %8s %8s %8s %8s\n", "Load event: travalto against Chromium (app mode, ms)",
                "p50", "p95", "min", "max");
    for (const Kind* kind : {&incoming, &mini}) {
        const auto ours = program.find(kind->label);
        const auto theirs = peer.find(kind->label.toStdString());
        if (ours == program.end() || theirs == peer.end()) {
            continue;
        }
        std::vector<double> response_end, load_event_end;
        int own_renderer = 0;
        std::vector<double> before, open;
        for (const PeerOpen& one : theirs->second) {
            response_end.push_back(one.response_end);
            load_event_end.push_back(one.load_event_end);
            own_renderer += one.own_renderer;
            before.push_back(one.renderers_before);
            open.push_back(one.renderers_open);
        }
        const std::vector<double>& travalto = ours->second.page_to_load_event;
        std::printf("%s, %zu / %zu opens\n", kind->label.toStdString().c_str(), travalto.size(),
                    load_event_end.size());
        row("travalto: page's invoke() -> load event end", travalto);
        row("chromium: window.open() -> response end", response_end);
        row("chromium: window.open() -> load event end", load_event_end);
        if (!travalto.empty() && !load_event_end.empty()) {
            const double ratio = percentile(travalto, 0.5) / percentile(load_event_end, 0.5);
            std::printf("  ratio travalto / chromium, load event end: p50 %.2f x, p95 %.2f x\n",
                        ratio, percentile(travalto, 0.95) / percentile(load_event_end, 0.95));
            add_summary_row({"call windows",
                             kind->label.toStdString() + ": p50 to the load event (ms)",
                             figure_text(percentile(travalto, 0.5), 1),
                             figure_text(percentile(load_event_end, 0.5), 1), figure_text(ratio, 2),
                             "<= 0.50"});
        }
        std::printf("  chromium renderer processes: %.0f before an open, %.0f while the popup is "
                    "open (p50); a renderer of the popup's own in %d of %zu opens\n",
                    percentile(before, 0.5), percentile(open, 0.5), own_renderer,
                    theirs->second.size());
    }
    std::fflush(stdout);
}

class Bench {
public:
    Bench(WebHost& host, const SpareCallPage& spare, FloatingServer& server, OpenProbe& probe,
          const Options& options, PeerBrowser* peer)
        : host_(host)
        , spare_(spare)
        , server_(server)
        , probe_(probe)
        , options_(options)
        , peer_(peer) {}

    bool open_main() {
        WindowSpec spec;
        spec.label = QStringLiteral("main");
        spec.title = QStringLiteral("Travalto");
        spec.url = options_.remote_main
                       ? QUrl(QString::fromStdString(server_.origin()) + "/travalto/crm.html")
                       : QUrl(WebHost::local_origin() + QStringLiteral("/crm.html"));
        spec.inner_size = QSize(1000, 700);
        spec.origins = {WebHost::local_origin(), QString::fromStdString(server_.origin())};
        auto created = host_.create_window(spec);
        if (!created) {
            return false;
        }
        main_ = (*created)->page();
        bool loaded = false;
        // Single shot: `loaded` lives on this frame only.
        QObject::connect(
            main_, &QWebEnginePage::loadFinished, main_, [&](bool) { loaded = true; },
            Qt::SingleShotConnection);
        return spin_until([&] { return loaded; }) && bridge_ready();
    }

    // `opens` cold opens of the window. With a peer, each is paired with one by the peer, who
    // goes first every other time so that a drift in the machine's load hits both alike; the
    // peer opens the address the program's window loaded, so the program goes first once.
    std::optional<Series> measure(const Kind& kind) {
        Series series;
        for (int i = 0; i < options_.opens; ++i) {
            const bool peer_first = peer_ && i % 2 == 1;
            if (peer_first && !open_in_peer(kind)) {
                return std::nullopt;
            }
            const bool opened = open_through_command(kind, series, i);
            if (!opened || (peer_ && !peer_first && !open_in_peer(kind))) {
                return std::nullopt;
            }
        }
        return series;
    }

    const PeerResults& peer_results() const { return peer_results_; }

    // True at once when no spare is kept.
    bool spare_ready() {
        return !options_.spare || spin_until([&] { return spare_.ready(); }, 10s);
    }

    // The spare's renderer once ready, its proportional set size: the price of the spare.
    void print_spare_cost() {
        if (!options_.spare || !spare_ready()) {
            return;
        }
        for (const auto& member : descendants()) {
            if (member.pid == spare_.renderer_pid()) {
                const double mib = static_cast<double>(member.pss_kib) / 1024.0;
                std::printf("\nspare call page: its renderer's PSS %.1f MiB\n", mib);
                add_summary_row({"call windows", "the spare call page's renderer, PSS (MiB)",
                                 figure_text(mib, 1), "-", "-", "-"});
            }
        }
    }

private:
    // Opens and closes the window through the real commands.
    bool open_through_command(const Kind& kind, Series& series, int i) {
        const int before = renderers();
        const auto before_pids = renderer_pids();
        server_.reset();
        probe_.arm(kind.label);
        // The page's own clock just before invoke(), as the peer's page reads it just before
        // window.open().
        const auto invoked_page_ms = std::make_shared<std::optional<double>>();
        main_->runJavaScript(
            QStringLiteral("(() => { const t0 = performance.timeOrigin + performance.now();"
                           " window.__TRAVALTO__.invoke('%1', %2)"
                           ".catch(e => console.error(String(e))); return t0; })()")
                .arg(kind.show, kind.args),
            [invoked_page_ms](const QVariant& t0) { *invoked_page_ms = t0.toDouble(); });
        if (!spin_until([&] { return probe_.done() && invoked_page_ms->has_value(); })) {
            std::cerr << kind.label.toStdString() << ": open " << i << " did not finish\n";
            return false;
        }
        const OpenTimes& t = probe_.times();
        QWebEnginePage* page = host_.window(kind.label)->page();
        record(series, t, *t.command, t.command_wall, t.command_boot,
               process_start_ms(page->renderProcessPid()), server_.arrival(kind.path),
               page_timing(page), before_pids.contains(page->renderProcessPid()),
               **invoked_page_ms);
        addresses_[kind.label] = page->url().toString(QUrl::FullyEncoded).toStdString();
        main_->runJavaScript(QStringLiteral("window.__TRAVALTO__.invoke('%1');").arg(kind.close));
        if (!spin_until([&] { return !host_.window(kind.label); }) || !wait_until_idle(before)) {
            std::cerr << kind.label.toStdString() << ": window did not go away\n";
            return false;
        }
        return true;
    }

    // The peer opens the address the program's window of this label last loaded.
    bool open_in_peer(const Kind& kind) {
        const auto address = addresses_.find(kind.label);
        if (address == addresses_.end()) {
            std::cerr << "peer: no address for " << kind.label.toStdString() << "\n";
            return false;
        }
        const auto opened = peer_->open(
            {kind.label.toStdString(), address->second, kind.size.width(), kind.size.height()});
        if (!opened) {
            std::cerr << "peer: " << opened.error() << "\n";
            return false;
        }
        peer_results_[kind.label.toStdString()].push_back(*opened);
        return true;
    }

    // Renderer processes of the program (the peer's are left out).
    std::set<qint64> renderer_pids() const {
        std::set<qint64> pids;
        for (const auto& member : descendants()) {
            if (member.kind.starts_with("renderer") && !(peer_ && peer_->owns(member.pid))) {
                pids.insert(member.pid);
            }
        }
        return pids;
    }
    int renderers() const { return static_cast<int>(renderer_pids().size()); }

    bool bridge_ready() {
        // A late answer must not write into this frame once it has returned.
        auto ready = std::make_shared<bool>(false);
        main_->runJavaScript(QStringLiteral("typeof window.__TRAVALTO__"),
                             [ready](const QVariant& v) { *ready = v.toString() == "object"; });
        return spin_until([&] { return *ready; }, 5s);
    }

    // What happens between two opens: the renderers of the closed window are gone (at most
    // `renderer_count` remain), the spare call page, if kept, is ready again, then the machine
    // idles a moment.
    bool wait_until_idle(int renderer_count) {
        const auto deadline = Clock::now() + 10s;
        while (renderers() > renderer_count && Clock::now() < deadline) {
            spin_until([] { return false; }, 20ms);
        }
        if (!spare_ready()) {
            std::cerr << "the spare call page did not come back\n";
            return false;
        }
        spin_until([] { return false; }, 300ms);
        return renderers() <= renderer_count;
    }

    WebHost& host_;
    const SpareCallPage& spare_;
    FloatingServer& server_;
    OpenProbe& probe_;
    const Options& options_;
    PeerBrowser* peer_;
    QWebEnginePage* main_ = nullptr;
    std::map<QString, std::string> addresses_;
    PeerResults peer_results_;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--opens") {
            options.opens = std::atoi(value().c_str());
        } else if (arg == "--mode") {
            options.mode = value();
        } else if (arg == "--flags") {
            options.flags = value();
        } else if (arg == "--remote-main") {
            options.remote_main = true;
        } else if (arg == "--embedded-main") {
            options.remote_main = false;
        } else if (arg == "--no-spare") {
            options.spare = false;
        } else if (arg == "--no-peer") {
            options.peer = false;
        } else if (arg == "--chromium") {
            options.chromium = value();
        } else {
            return std::nullopt;
        }
    }
    if (options.opens < 1 || (options.mode != "baseline" && options.mode != "process-per-site")) {
        return std::nullopt;
    }
    return options;
}

int run(int argc, char** argv) {
    auto options = parse(argc, argv);
    if (!options) {
        std::cerr << "usage: call_window_bench [--opens N] "
                     "[--mode baseline|process-per-site] [--no-spare] [--embedded-main] "
                     "[--flags 'chromium switches'] [--no-peer] [--chromium PATH]\n";
        return 2;
    }
    if (!options->remote_main) {
        options->spare = false; // kept only while the main window shows the CRM
    }
    if (options->mode == "process-per-site") {
        // Pages of one site share one renderer; the CRM's main window keeps it alive.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --process-per-site");
        options->remote_main = true;
    }
    if (!options->flags.empty()) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " " +
                                                  QByteArray::fromStdString(options->flags));
    }
    FloatingServer server;
    OpenProbe* probe = nullptr;
    AppContext context;
    context.config = config_for_origin(server.origin());
    context.assets.emplace(
        QStringLiteral("/crm.html"),
        QByteArray("<!doctype html><meta charset=utf-8><title>Travalto</title><body>CRM"));
    int qt_argc = 1;
    auto engine = std::make_unique<travalto::WebEnginePlugin>();
    const travalto::WebEnginePlugin& web = *engine;
    auto built = AppBuilder()
                     .plugin(std::move(engine))
                     .commands(program_commands())
                     .build(qt_argc, argv, std::move(context));
    if (!built) {
        std::cerr << built.error() << "\n";
        return 2;
    }
    SpareCallPage spare((*built)->shell(), web.host());
    add_timed_call_commands((*built)->shell().command_table(), web.host(), spare, &probe);
    OpenProbe the_probe(web.host());
    probe = &the_probe;
    std::optional<PeerBrowser> peer;
    if (options->peer) {
        peer.emplace(server, options->chromium);
    }
    Bench bench(web.host(), spare, server, the_probe, *options, peer ? &*peer : nullptr);
    if (!bench.open_main()) {
        std::cerr << "the main window did not load\n";
        return 1;
    }
    // As the program does once the main window shows the CRM.
    if (options->spare) {
        spare.keep();
    }
    if (!bench.spare_ready()) {
        std::cerr << "the spare call page did not get ready\n";
        return 1;
    }
    if (peer) {
        if (const auto started = peer->start(); !started) {
            std::cerr << "peer: " << started.error() << "\n";
            return 1;
        }
    }
    spin_until([] { return false; }, 500ms);

    std::printf("extra Chromium switches: %s\n", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").constData());
    std::printf("mode %s, main page %s, timed from the command handler's start (native side)%s\n",
                options->mode.c_str(),
                options->remote_main ? "the CRM stand-in on the server" : "embedded",
                options->spare ? "; the spare call page kept" : "; no spare call page");
    std::map<QString, Series> program;
    for (const Kind* kind : {&incoming, &mini}) {
        auto series = bench.measure(*kind);
        if (!series) {
            return 1;
        }
        print(kind->label.toStdString(), *series);
        std::fflush(stdout);
        program[kind->label] = std::move(*series);
    }
    if (peer) {
        print_against_peer(program, bench.peer_results());
    }
    bench.print_spare_cost();
    return 0;
}

} // namespace
} // namespace travalto::bench

int main(int argc, char** argv) {
    return travalto::bench::run(argc, argv);
}
