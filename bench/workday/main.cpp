// A working day compressed, lived by the program and by Chromium in app mode against the
// server double: call windows opened and closed, reloads, sign-outs and sign-ins, the main
// window minimised and restored, update checks. Every 10 % of the day it weighs both (PSS,
// file descriptors, threads, renderer processes); then the CPU time of an idle stretch.
// Run it inside tests/support/x11-session.
#include "chromium_contender.h"
#include "day_plan.h"
#include "process_tree.h"
#include "summary.h"
#include "travalto_contender.h"

#include "support/demo_server.h"
#include "support/wait.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>

namespace travalto::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Options {
    DayPlan plan;
    std::chrono::seconds idle = 60s;
    std::chrono::seconds settle = 5s; // before each sample
    int readings = 5;                 // a second apart, for each sample
    bool peer = true;
    std::string chromium = "/usr/bin/chromium";
};

struct Sample {
    int percent = 0;
    double elapsed_s = 0;
    Footprint footprint;
};

// The steps a contender went through, counted as they succeed.
struct Done {
    int cycles = 0, reloads = 0, sign_ins = 0, minimises = 0, update_checks = 0;
};

struct DayResult {
    std::string name;
    std::vector<Sample> samples;
    double idle_cpu_ms = -1;
    Done done;
};

double ticks_to_ms(long long ticks) {
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(ticks_per_second());
}

Result<void> step(Contender& contender, const Steps& steps, Done& done) {
    struct Due {
        bool due;
        int& count;
        std::function<Result<void>()> action;
    };
    const Due all[] = {
        {steps.reload, done.reloads, [&] { return contender.reload(); }},
        {steps.sign_in && contender.signs_in(), done.sign_ins,
         [&] { return contender.sign_out_and_in(); }},
        {steps.minimise, done.minimises, [&] { return contender.minimise_and_restore(); }},
        {steps.update_check && contender.checks_updates(), done.update_checks,
         [&] { return contender.check_for_updates(); }}};
    for (const Due& one : all) {
        if (!one.due) {
            continue;
        }
        if (auto outcome = one.action(); !outcome) {
            return outcome;
        }
        ++one.count;
    }
    return {};
}

// Lets the event loop run for a while: the DevTools answers come through it.
void idle_for(std::chrono::milliseconds time) {
    test::wait_until([] { return false; }, time);
}

// What stays once the day's work has settled: after `settle` idle, the least of each figure over
// `readings` readings a second apart, so that a thread or a descriptor still in flight from the
// last step does not count as growth.
Footprint settled_footprint(const Contender& contender, const Options& options) {
    idle_for(options.settle);
    Footprint floor = contender.footprint();
    for (int reading = 1; reading < options.readings; ++reading) {
        idle_for(1s);
        const Footprint now = contender.footprint();
        floor.pss_mib = std::min(floor.pss_mib, now.pss_mib);
        floor.anonymous_mib = std::min(floor.anonymous_mib, now.anonymous_mib);
        floor.fds = std::min(floor.fds, now.fds);
        floor.threads = std::min(floor.threads, now.threads);
        floor.renderers = std::min(floor.renderers, now.renderers);
        floor.processes = std::min(floor.processes, now.processes);
    }
    return floor;
}

Result<DayResult> live_day(Contender& contender, const Options& options) {
    DayResult result;
    result.name = contender.name();
    const auto begun = Clock::now();
    if (auto started = contender.start(); !started) {
        return started.failure();
    }
    const auto sample = [&](int percent) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - begun).count();
        result.samples.push_back({percent, elapsed, settled_footprint(contender, options)});
        const Footprint& f = result.samples.back().footprint;
        std::printf(
            "  %-9s %3d %%  %7.0f s  PSS %7.1f MiB (anonymous %6.1f)  fds %4d  threads %4d  "
            "renderers %2d  processes %2d\n",
            contender.name().c_str(), percent, elapsed, f.pss_mib, f.anonymous_mib, f.fds,
            f.threads, f.renderers, f.processes);
        std::fflush(stdout);
    };
    sample(0);
    const DayPlan& plan = options.plan;
    for (int cycle = 1; cycle <= plan.cycles; ++cycle) {
        if (auto cycled = contender.call_cycle(); !cycled) {
            return fail(cycled.error() + " (cycle " + std::to_string(cycle) + ")");
        }
        const Steps steps = steps_after(plan, cycle);
        ++result.done.cycles;
        if (auto stepped = step(contender, steps, result.done); !stepped) {
            return fail(stepped.error() + " (cycle " + std::to_string(cycle) + ")");
        }
        if (steps.sample) {
            sample(static_cast<int>(static_cast<long long>(cycle) * 100 / plan.cycles));
        }
    }
    const long long before = contender.footprint().cpu_ticks;
    idle_for(options.idle);
    result.idle_cpu_ms = ticks_to_ms(contender.footprint().cpu_ticks - before);
    contender.stop();
    const Done& d = result.done;
    std::printf(
        "  %-9s done: %d call cycles, %d reloads, %d sign-out/sign-in, %d minimise/restore, "
        "%d update checks; idle CPU %.0f ms\n",
        contender.name().c_str(), d.cycles, d.reloads, d.sign_ins, d.minimises, d.update_checks,
        result.idle_cpu_ms);
    return result;
}

// Growth after the first tenth of the day: the largest later value against the one then, in
// units or, with `relative`, in per cent of it.
template <class T> double growth(const DayResult& day, T Footprint::*field, bool relative) {
    const auto first = std::find_if(day.samples.begin(), day.samples.end(),
                                    [](const Sample& s) { return s.percent >= 10; });
    if (first == day.samples.end()) {
        return 0;
    }
    const double then = first->footprint.*field;
    double peak = then;
    for (auto s = first; s != day.samples.end(); ++s) {
        peak = std::max(peak, static_cast<double>(s->footprint.*field));
    }
    return relative ? (then > 0 ? 100.0 * (peak - then) / then : 0.0) : peak - then;
}

void print_summary(const std::vector<DayResult>& days) {
    std::printf("\n%-44s", "after the first 10 % of the day");
    for (const DayResult& day : days) {
        std::printf(" %14s", day.name.c_str());
    }
    std::printf(" %s\n", "goal (travalto)");
    const bool peer = days.size() > 1;
    // `ratio`: the program's figure over the peer's, for a goal set against the peer.
    const auto row = [&](const char* what, int decimals, const auto& value, const char* goal,
                         bool ratio = false) {
        std::printf("%-44s", what);
        for (const DayResult& day : days) {
            std::printf(" %14s", figure_text(value(day), decimals).c_str());
        }
        std::printf(" %s\n", goal);
        const bool with_ratio = ratio && peer && value(days.back()) > 0;
        add_summary_row(
            {"working day", what, figure_text(value(days.front()), decimals),
             peer ? figure_text(value(days.back()), decimals) : "-",
             with_ratio ? figure_text(value(days.front()) / value(days.back()), 2) : "-", goal});
    };
    const auto grown = [](auto field, bool relative) {
        return [field, relative](const DayResult& day) { return growth(day, field, relative); };
    };
    row("PSS: largest growth (%)", 1, grown(&Footprint::pss_mib, true), "<= 5");
    row("PSS, anonymous part: largest growth (%)", 1, grown(&Footprint::anonymous_mib, true), "-");
    row("file descriptors: largest growth", 0, grown(&Footprint::fds, false), "0");
    row("threads: largest growth", 0, grown(&Footprint::threads, false), "0");
    row("renderer processes: largest growth", 0, grown(&Footprint::renderers, false), "0");
    row(
        "CPU time over the idle stretch (ms)", 0,
        [](const DayResult& day) { return day.idle_cpu_ms; }, "<= chromium's", true);
    std::fflush(stdout);
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--no-peer") {
            options.peer = false;
        } else if (arg == "--chromium" && !value.empty()) {
            options.chromium = value;
            ++i;
        } else if (arg == "--settle-s" && !value.empty()) {
            options.settle = std::chrono::seconds(std::atoi(value.c_str()));
            ++i;
        } else if (arg == "--readings" && std::atoi(value.c_str()) > 0) {
            options.readings = std::atoi(value.c_str());
            ++i;
        } else if (arg == "--idle-s" && !value.empty()) {
            options.idle = std::chrono::seconds(std::atoi(value.c_str()));
            ++i;
        } else if (set_plan_option(options.plan, arg, value)) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

int run(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr
            << "usage: workday_bench [--cycles N] [--reloads N] [--sign-ins N] "
               "[--minimises N] [--update-every N] [--settle-s S] [--readings N] [--idle-s S] "
               "[--no-peer] [--chromium PATH]\n";
        return 2;
    }
    int qt_argc = 1;
    // No QGuiApplication: the web engine, linked through the test helpers, would open a GL
    // context at start-up for nothing, and the GL driver it loads keeps memory that
    // LeakSanitizer reports once the driver is unloaded at exit.
    QCoreApplication app(qt_argc, argv);
    adopt_orphans();
    test::DemoServer server;
    if (!test::start_for_program(server)) {
        return 1;
    }
    const DayPlan& plan = options.plan;
    std::printf("a day: %d call cycles (incoming call, then call in progress), %d reloads, %d "
                "sign-out/sign-in, %d minimise/restore, an update check every %d cycles; idle "
                "%lld s at the end\n",
                plan.cycles, plan.reloads, plan.sign_ins, plan.minimises, plan.update_every,
                static_cast<long long>(options.idle.count()));
    std::vector<std::unique_ptr<Contender>> contenders;
    contenders.push_back(std::make_unique<TravaltoContender>(server));
    if (options.peer) {
        contenders.push_back(
            std::make_unique<ChromiumContender>(server.origin(), options.chromium));
    }
    std::vector<DayResult> days;
    for (const auto& contender : contenders) {
        auto day = live_day(*contender, options);
        if (!day) {
            std::cerr << day.error() << "\n";
            return 1;
        }
        days.push_back(std::move(*day));
    }
    print_summary(days);
    return 0;
}

} // namespace
} // namespace travalto::bench

int main(int argc, char** argv) {
    return travalto::bench::run(argc, argv);
}
