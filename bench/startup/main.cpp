// Start-up of the program against Debian's Chromium in app mode: the same
// sign-in page, the same local server, run side by side and alternating.
// Run it inside tests/support/x11-session.
#include "process_tree.h"
#include "signin_server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

namespace travalto::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Options {
    int runs = 5;
    int warmups = 1;
    std::chrono::milliseconds settle = 2000ms;
    std::string host = TRAVALTO_TEST_HOST;
    std::string chromium = "/usr/bin/chromium";
    bool breakdown = false;
    std::map<std::string, std::string> host_env; // to try a setting on the program's side
};

struct Sample {
    double me_ms = 0;
    double page_ms = -1; // the page's own request (Chromium only: the program embeds it)
    double pss_mib = 0;
    std::map<std::string, std::pair<int, double>> by_kind; // kind -> (count, MiB)
};

struct Contender {
    std::string name;
    std::vector<Sample> samples;
};

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

Launch travalto_launch(const Options& options, const SigninServer& server, const fs::path& dir) {
    const std::string home = (dir / "home").string();
    return {options.host,
            {},
            {{"TRAVALTO_TEST_SERVER_ORIGIN", server.origin()},
             {"HOME", home},
             {"XDG_CONFIG_HOME", home + "/.config"},
             {"XDG_DATA_HOME", home + "/.local/share"},
             {"XDG_CACHE_HOME", home + "/.cache"},
             {"TMPDIR", (dir / "tmp").string()}},
            (dir / "output.log").string()};
}

Launch with_host_env(Launch launch, const Options& options) {
    for (const auto& [key, value] : options.host_env) {
        launch.env[key] = value;
    }
    return launch;
}

Launch chromium_launch(const Options& options, const SigninServer& server, const fs::path& dir) {
    const std::string home = (dir / "home").string();
    return {options.chromium,
            {"--app=" + server.origin() + "/index.html",
             "--user-data-dir=" + (dir / "profile").string(), "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--no-sandbox"},
            {{"HOME", home},
             {"XDG_CONFIG_HOME", home + "/.config"},
             {"XDG_DATA_HOME", home + "/.local/share"},
             {"XDG_CACHE_HOME", home + "/.cache"},
             {"TMPDIR", (dir / "tmp").string()}},
            (dir / "output.log").string()};
}

// One start: spawn, wait for the session check, let it settle, weigh the tree, kill it.
std::optional<Sample> measure(const Launch& launch, SigninServer& server, const Options& options) {
    server.reset();
    const auto started = Clock::now();
    const pid_t pid = spawn(launch);
    if (pid <= 0) {
        std::cerr << "cannot start " << launch.program << "\n";
        return std::nullopt;
    }
    const auto me = server.wait_for_me(started + 30s);
    std::optional<Sample> sample;
    if (me) {
        sample.emplace();
        sample->me_ms = ms_between(started, *me);
        if (const auto page = server.page_arrival()) {
            sample->page_ms = ms_between(started, *page);
        }
        std::this_thread::sleep_until(*me + options.settle);
        for (const auto& member : descendants()) {
            const double mib = static_cast<double>(member.pss_kib) / 1024.0;
            sample->pss_mib += mib;
            auto& [count, total] = sample->by_kind[member.kind];
            ++count;
            total += mib;
        }
    } else {
        std::cerr << launch.program << ": no session check within 30 s (page "
                  << (server.page_arrival() ? "served" : "not requested") << ", other requests:";
        for (const auto& other : server.other_requests()) {
            std::cerr << " " << other;
        }
        std::cerr << "); output:\n" << read_file(launch.output_file) << "\n";
    }
    kill_descendants();
    return sample;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> pick(const Contender& c, double Sample::*field) {
    std::vector<double> values;
    for (const auto& s : c.samples) {
        values.push_back(s.*field);
    }
    return values;
}

std::string fmt(double value, int decimals = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string spread(const std::vector<double>& values) {
    if (values.empty()) {
        return "-";
    }
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return fmt(*lo) + "–" + fmt(*hi);
}

void print_breakdown(const Contender& c) {
    std::map<std::string, std::vector<double>> mib;
    std::map<std::string, int> count;
    for (const auto& s : c.samples) {
        for (const auto& [kind, entry] : s.by_kind) {
            mib[kind].push_back(entry.second);
            count[kind] = entry.first;
        }
    }
    std::printf("\n%s process tree, %s after the session check (median PSS per process kind):\n",
                c.name.c_str(), "settle");
    for (const auto& [kind, values] : mib) {
        std::printf("  %-40s x%-2d %8s MiB\n", kind.c_str(), count[kind],
                    fmt(median(values)).c_str());
    }
}

void print_table(const Contender& ours, const Contender& peer, const Options& options) {
    const double our_me = median(pick(ours, &Sample::me_ms));
    const double peer_me = median(pick(peer, &Sample::me_ms));
    const double our_pss = median(pick(ours, &Sample::pss_mib));
    const double peer_pss = median(pick(peer, &Sample::pss_mib));
    const double time_ratio = our_me / peer_me;
    const double pss_ratio = our_pss / peer_pss;

    std::printf("\nStart-up, median of %zu/%zu runs (min–max), settle %lld ms\n",
                ours.samples.size(), peer.samples.size(),
                static_cast<long long>(options.settle.count()));
    std::printf("%-34s %18s %18s %8s %8s\n", "figure", ours.name.c_str(), peer.name.c_str(),
                "ratio", "goal");
    std::printf("%-34s %8s %9s %8s %9s %8s %8s %s\n", "spawn -> session check (ms)",
                fmt(our_me).c_str(), spread(pick(ours, &Sample::me_ms)).c_str(),
                fmt(peer_me).c_str(), spread(pick(peer, &Sample::me_ms)).c_str(),
                fmt(time_ratio, 2).c_str(), "<= 0.50", time_ratio <= 0.5 ? "met" : "NOT met");
    std::printf("%-34s %8s %9s %8s %9s %8s %8s %s\n", "PSS of the process tree (MiB)",
                fmt(our_pss).c_str(), spread(pick(ours, &Sample::pss_mib)).c_str(),
                fmt(peer_pss).c_str(), spread(pick(peer, &Sample::pss_mib)).c_str(),
                fmt(pss_ratio, 2).c_str(), "<= 0.60", pss_ratio <= 0.6 ? "met" : "NOT met");
    std::printf("%-34s %8s %9s %8s %9s\n", "spawn -> page request (ms)", "embedded", "",
                fmt(median(pick(peer, &Sample::page_ms))).c_str(),
                spread(pick(peer, &Sample::page_ms)).c_str());
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--runs") {
            options.runs = std::atoi(value().c_str());
        } else if (arg == "--warmups") {
            options.warmups = std::atoi(value().c_str());
        } else if (arg == "--settle-ms") {
            options.settle = std::chrono::milliseconds(std::atoi(value().c_str()));
        } else if (arg == "--host") {
            options.host = value();
        } else if (arg == "--chromium") {
            options.chromium = value();
        } else if (arg == "--host-env") {
            const std::string pair = value();
            const auto eq = pair.find('=');
            if (eq == std::string::npos) {
                return std::nullopt;
            }
            options.host_env[pair.substr(0, eq)] = pair.substr(eq + 1);
        } else if (arg == "--breakdown") {
            options.breakdown = true;
        } else {
            std::cerr
                << "usage: startup_bench [--runs N] [--warmups N] [--settle-ms MS] "
                   "[--host PATH] [--chromium PATH] [--host-env KEY=VALUE]... [--breakdown]\n";
            return std::nullopt;
        }
    }
    if (options.runs < 1) {
        return std::nullopt;
    }
    return options;
}

int run(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        return 2;
    }
    if (!adopt_orphans()) {
        std::cerr << "cannot become the reaper of orphaned helpers\n";
        return 2;
    }
    const std::string page = read_file(TRAVALTO_SIGNIN_PAGE);
    if (page.find("__TRAVALTO_SERVER_ORIGIN__") == std::string::npos) {
        std::cerr << "sign-in page without its origin token: " << TRAVALTO_SIGNIN_PAGE << "\n";
        return 2;
    }
    SigninServer server(page);
    // Short paths: Chromium's singleton socket lives in TMPDIR and a socket path has ~100 bytes.
    const fs::path root = fs::path("/tmp") / ("sb-" + std::to_string(getpid()));

    Contender ours{"travalto", {}};
    Contender peer{"chromium", {}};
    int failures = 0;
    const int total = options->warmups + options->runs;
    for (int round = 0; round < total; ++round) {
        const bool warmup = round < options->warmups;
        // Alternate who goes first so that a drift in machine load hits both alike.
        std::vector<Contender*> order{&ours, &peer};
        if (round % 2) {
            std::swap(order[0], order[1]);
        }
        for (Contender* contender : order) {
            const fs::path dir = root / (contender->name.substr(0, 1) + std::to_string(round));
            fs::create_directories(dir / "home");
            fs::create_directories(dir / "tmp");
            const Launch launch =
                contender == &ours ? with_host_env(travalto_launch(*options, server, dir), *options)
                                   : chromium_launch(*options, server, dir);
            const auto sample = measure(launch, server, *options);
            if (!sample) {
                ++failures;
                continue;
            }
            std::printf("%s %-8s round %d: session check %7.1f ms, PSS %6.1f MiB%s%s\n",
                        warmup ? "warm-up" : "run    ", contender->name.c_str(), round,
                        sample->me_ms, sample->pss_mib,
                        server.me_origin().empty() ? "" : ", Origin ", server.me_origin().c_str());
            std::fflush(stdout);
            if (!warmup) {
                contender->samples.push_back(*sample);
            }
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    }
    std::error_code ignored;
    if (failures == 0) {
        fs::remove_all(root, ignored);
    }
    if (ours.samples.empty() || peer.samples.empty()) {
        std::cerr << "no complete sample; logs kept in " << root << "\n";
        return 1;
    }
    print_table(ours, peer, *options);
    if (options->breakdown) {
        print_breakdown(ours);
        print_breakdown(peer);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace
} // namespace travalto::bench

int main(int argc, char** argv) {
    return travalto::bench::run(argc, argv);
}
