// Start-up of the shipped program against Debian's Chromium in app mode: the same sign-in
// page, the same local HTTPS server, run side by side and alternating. With `--scenario crm`
// the session is open: both hand over to the CRM page, and the figures are the steady memory
// and the CPU time spent idle with the CRM shown. Run it inside tests/support/x11-session.
#include "crm_server.h"
#include "process_tree.h"
#include "summary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <thread>

namespace travalto::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Options {
    bool crm = false; // --scenario crm
    int runs = 5;
    int warmups = 1;
    // Left empty unless --settle-ms is given, so that an explicit 0 differs from the scenario's
    // default.
    std::optional<std::chrono::milliseconds> settle;
    std::chrono::seconds idle = 60s;
    std::string host = TRAVALTO_DESKTOP;
    std::string origin = TRAVALTO_SERVER_ORIGIN;
    std::string chromium = "/usr/bin/chromium";
    std::string certs = TRAVALTO_TEST_CERTS_DIR;
    bool breakdown = false;
    std::map<std::string, std::string> host_env; // to try a setting on the program's side

    // Without --settle-ms this is 5000 ms for the CRM scenario and 2000 ms for the sign-in page;
    // --settle-ms 0 stays 0.
    std::chrono::milliseconds settle_time() const { return settle.value_or(crm ? 5000ms : 2000ms); }
};

// Milliseconds from the spawn, per event; absent when it did not happen.
struct Sample {
    double milestone_ms = 0; // the session check, or the CRM page's request with `crm`
    double page_ms = -1;     // the sign-in page's request (Chromium only: the program embeds it)
    std::map<std::string, double> first_start_ms; // first start of a process, per kind
    double pss_mib = 0;
    std::map<std::string, std::pair<int, double>> by_kind; // kind -> (count, MiB)
    // Stays at -1 unless the idle window was measured, which takes the CRM scenario and an idle
    // time above zero.
    double idle_cpu_ms = -1;
};

struct Contender {
    std::string name;
    std::vector<Sample> samples;
};

// Returns an empty string when the file cannot be opened; run() then stops at its check for the
// origin token.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// With 100 ticks per second, 250 ticks give 2500 ms.
double ticks_to_ms(long long ticks) {
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(ticks_per_second());
}

// Points every per-user directory into the run's own folder, so settings and caches do not carry
// over from one start to the next. run() creates home, run and tmp beforehand.
std::map<std::string, std::string> fresh_home(const fs::path& dir) {
    const std::string home = (dir / "home").string();
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"XDG_RUNTIME_DIR", (dir / "run").string()},
            {"TMPDIR", (dir / "tmp").string()}};
}

Launch travalto_launch(const Options& options, const fs::path& dir) {
    Launch launch{options.host, {}, fresh_home(dir), (dir / "output.log").string()};
    // Applied after fresh_home(), so a --host-env pair can replace one of its variables, HOME
    // included.
    for (const auto& [key, value] : options.host_env) {
        launch.env[key] = value;
    }
    return launch;
}

Launch chromium_launch(const Options& options, const CrmServer& server, const fs::path& dir) {
    // A profile directory of its own keeps Chromium from passing the page to an instance that is
    // already running, whose processes would lie outside the measured tree.
    return {options.chromium,
            {"--app=" + server.origin() + "/index.html",
             "--user-data-dir=" + (dir / "profile").string(), "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--no-sandbox"},
            fresh_home(dir),
            (dir / "output.log").string()};
}

// CPU time of the whole tree: processes gone in between count through their parent's
// children's time, or not at all if they were orphans; both shells keep their helpers.
long long tree_cpu_ticks() {
    long long total = 0;
    for (const auto& member : descendants()) {
        total += member.cpu_ticks;
    }
    return total;
}

// One start: spawn, wait for the milestone, let it settle, weigh the tree, kill it.
std::optional<Sample> measure(const Launch& launch, CrmServer& server, const Options& options) {
    // Must come before the spawn: otherwise the wait below would return at once with the previous
    // start's arrival.
    server.reset();
    // Read before the spawn, so the cost of creating the process is part of the milestone time.
    const auto started = Clock::now();
    const pid_t pid = spawn(launch);
    if (pid <= 0) {
        std::cerr << "cannot start " << launch.program << "\n";
        return std::nullopt;
    }
    // The root's start is the zero point for the other processes' starts. At 100 ticks per second,
    // a helper started 12 ticks after the root is recorded at 120 ms.
    const auto root = process_stat(pid);
    const long long root_start = root ? root->started : 0;
    // The message for a missed milestone repeats this 30 s as text; change both together.
    const auto deadline = started + 30s;
    const auto milestone =
        options.crm ? server.wait_for_crm(deadline) : server.wait_for_me(deadline);
    std::optional<Sample> sample;
    if (milestone) {
        sample.emplace();
        sample->milestone_ms = ms_between(started, *milestone);
        if (const auto page = server.page_arrival()) {
            sample->page_ms = ms_between(started, *page);
        }
        // This looks at the tree once, right after the milestone, so a process that has already
        // exited is not seen and a kind that starts later gets no entry.
        for (const auto& member : descendants()) {
            const double at = ticks_to_ms(member.started - root_start);
            // emplace leaves an existing entry alone, and the minimum then keeps the earliest
            // start: renderers at 300 and 250 ms give 250.
            auto [entry, added] = sample->first_start_ms.emplace(member.kind, at);
            entry->second = std::min(entry->second, at);
        }
        // Counted from the milestone and not from now, so the time spent walking the tree does not
        // lengthen the settle. A milestone at 800 ms with a settle of 2000 ms is weighed 2800 ms
        // after the spawn.
        std::this_thread::sleep_until(*milestone + options.settle_time());
        for (const auto& member : descendants()) {
            const double mib = static_cast<double>(member.pss_kib) / 1024.0;
            sample->pss_mib += mib;
            // A kind met for the first time starts at zero processes and zero MiB.
            auto& [count, total] = sample->by_kind[member.kind];
            ++count;
            total += mib;
        }
        // The idle window opens after the settle and the memory reading, so start-up work done
        // before then is not in the difference of the two totals.
        if (options.crm && options.idle.count() > 0) {
            const long long before = tree_cpu_ticks();
            std::this_thread::sleep_for(options.idle);
            sample->idle_cpu_ms = ticks_to_ms(tree_cpu_ticks() - before);
        }
    } else {
        std::cerr << launch.program << ": no "
                  << (options.crm ? "CRM page request" : "session check")
                  << " within 30 s (sign-in page "
                  << (server.page_arrival() ? "served" : "not requested") << ", other requests:";
        for (const auto& other : server.other_requests()) {
            std::cerr << " " << other;
        }
        std::cerr << "); output:\n" << read_file(launch.output_file) << "\n";
    }
    // Runs whether or not the milestone came. A process left alive would be counted by
    // descendants() in the next start and would load the machine meanwhile.
    kill_descendants();
    return sample;
}

// Takes a copy because it sorts. {5, 1, 3} gives 3 and {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. An
// empty list gives 0, so callers test for emptiness to tell that from a measured zero.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Samples for which `get` returns nothing are left out, so a median covers the runs where the
// event happened.
template <class Get> std::vector<double> pick(const Contender& c, Get get) {
    std::vector<double> values;
    for (const auto& s : c.samples) {
        if (const auto value = get(s)) {
            values.push_back(*value);
        }
    }
    return values;
}

std::string fmt(double value, int decimals = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Smallest and largest value without decimals: {812.4, 790.6} prints as 791–812.
std::string spread(const std::vector<double>& values) {
    if (values.empty()) {
        return "-";
    }
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return fmt(*lo, 0) + "–" + fmt(*hi, 0);
}

struct Row {
    std::string figure;
    std::function<std::optional<double>(const Sample&)> get;
    double goal = 0; // ratio goal, 0 for none
};

// `bench`: the summary table's name for the row; empty for a row of detail.
void print_row(const std::string& bench, const Row& row, const Contender& ours,
               const Contender& peer) {
    const auto our_values = pick(ours, row.get);
    const auto peer_values = pick(peer, row.get);
    const double our = median(our_values);
    const double theirs = median(peer_values);
    std::printf("%-38s %9s %-11s %9s %-11s", row.figure.c_str(),
                our_values.empty() ? "-" : fmt(our).c_str(), spread(our_values).c_str(),
                peer_values.empty() ? "-" : fmt(theirs).c_str(), spread(peer_values).c_str());
    SummaryRow summary{bench,
                       row.figure,
                       our_values.empty() ? "-" : fmt(our),
                       peer_values.empty() ? "-" : fmt(theirs),
                       "-",
                       row.goal > 0 ? "<= " + fmt(row.goal, 2) : "-"};
    // A ratio needs values on both sides and a peer median above zero to divide by; otherwise the
    // summary keeps its "-".
    if (!our_values.empty() && !peer_values.empty() && theirs > 0) {
        const double ratio = our / theirs;
        summary.ratio = fmt(ratio, 2);
        std::printf(" %6s", fmt(ratio, 2).c_str());
        if (row.goal > 0) {
            // The goal is compared with the unrounded ratio, so 0.354 prints as 0.35 and still
            // counts as NOT met against 0.35.
            std::printf("  <= %.2f %s", row.goal, ratio <= row.goal ? "met" : "NOT met");
        }
    }
    std::printf("\n");
    if (!bench.empty()) {
        add_summary_row(summary);
    }
}

// The returned function owns its copy of the kind, so it can outlive this call. A sample without
// that kind yields nothing and is skipped by pick().
std::function<std::optional<double>(const Sample&)> first_start(std::string kind) {
    return [kind = std::move(kind)](const Sample& s) -> std::optional<double> {
        const auto found = s.first_start_ms.find(kind);
        return found == s.first_start_ms.end() ? std::nullopt : std::optional(found->second);
    };
}

void print_table(const Contender& ours, const Contender& peer, const Options& options) {
    // The two counts can differ, because a failed start adds no sample to its side.
    std::printf("\n%s, median of %zu/%zu runs (min–max), settle %lld ms\n",
                options.crm ? "CRM shown (session open)" : "Start-up to the session check",
                ours.samples.size(), peer.samples.size(),
                static_cast<long long>(options.settle_time().count()));
    std::printf("%-38s %21s %21s %6s\n", "figure", ours.name.c_str(), peer.name.c_str(), "ratio");
    const auto milestone = [](const Sample& s) { return std::optional(s.milestone_ms); };
    const auto pss = [](const Sample& s) { return std::optional(s.pss_mib); };
    const std::string bench = options.crm ? "startup, CRM shown" : "startup, sign-in page";
    if (options.crm) {
        print_row(bench, {"spawn -> CRM page request (ms)", milestone}, ours, peer);
        print_row(bench, {"PSS of the process tree (MiB)", pss, 0.6}, ours, peer);
        // Same condition as in measure(): without an idle window the samples hold -1, which must
        // not reach the table.
        if (options.idle.count() > 0) {
            print_row(bench,
                      {"CPU time idle over " + std::to_string(options.idle.count()) + " s (ms)",
                       [](const Sample& s) { return std::optional(s.idle_cpu_ms); }, 1.0},
                      ours, peer);
        }
    } else {
        print_row(bench, {"spawn -> session check (ms)", milestone, 0.35}, ours, peer);
        print_row(bench, {"PSS of the process tree (MiB)", pss, 0.45}, ours, peer);
    }
    if (!options.breakdown) {
        return;
    }
    std::printf("\nPhases, ms from the spawn (process starts: %ld ms resolution)\n",
                1000 / ticks_per_second());
    // The empty bench name keeps the phase rows out of the summary table; they are printed here
    // and nowhere else.
    print_row({}, {"  zygote started", first_start("zygote")}, ours, peer);
    print_row({}, {"  GPU process started", first_start("gpu-process")}, ours, peer);
    print_row({}, {"  first renderer started", first_start("renderer")}, ours, peer);
    // A negative page_ms means that no request for the page was seen; turning it into an empty
    // value shows "-" instead of a median of -1.
    print_row(
        {},
        {"  sign-in page requested",
         [](const Sample& s) { return s.page_ms < 0 ? std::nullopt : std::optional(s.page_ms); }},
        ours, peer);
    print_row({}, {options.crm ? "  CRM page requested" : "  session check", milestone}, ours,
              peer);
}

void print_breakdown(const Contender& c) {
    std::map<std::string, std::vector<double>> mib;
    std::map<std::string, int> count;
    for (const auto& s : c.samples) {
        for (const auto& [kind, entry] : s.by_kind) {
            // A kind missing from a run adds no zero, so its median is over the runs that had it.
            mib[kind].push_back(entry.second);
            // Overwritten by each sample: the count printed is that of the last run with this
            // kind, while the memory is a median.
            count[kind] = entry.first;
        }
    }
    std::printf("\n%s process tree after the settle (median PSS per process kind):\n",
                c.name.c_str());
    for (const auto& [kind, values] : mib) {
        std::printf("  %-40s x%-2d %8s MiB\n", kind.c_str(), count[kind],
                    fmt(median(values)).c_str());
    }
}

int port_of(const std::string& origin) {
    const auto colon = origin.rfind(':');
    return origin.starts_with("https://127.0.0.1:") ? std::atoi(origin.c_str() + colon + 1) : 0;
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves `i` past the value, so the loop does not read it as an option. A missing last
        // value becomes an empty string, which atoi turns into 0: a bare --runs at the end is then
        // refused by the check on the number of runs.
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--scenario") {
            const std::string scenario = value();
            if (scenario != "signin" && scenario != "crm") {
                return std::nullopt;
            }
            options.crm = scenario == "crm";
        } else if (arg == "--runs") {
            options.runs = std::atoi(value().c_str());
        } else if (arg == "--warmups") {
            options.warmups = std::atoi(value().c_str());
        } else if (arg == "--settle-ms") {
            options.settle = std::chrono::milliseconds(std::atoi(value().c_str()));
        } else if (arg == "--idle-s") {
            options.idle = std::chrono::seconds(std::atoi(value().c_str()));
        } else if (arg == "--host") {
            options.host = value();
        } else if (arg == "--origin") {
            options.origin = value();
        } else if (arg == "--chromium") {
            options.chromium = value();
        } else if (arg == "--certs") {
            options.certs = value();
        } else if (arg == "--host-env") {
            const std::string pair = value();
            // Splits at the first equals sign, so A=b=c sets A to "b=c".
            const auto eq = pair.find('=');
            if (eq == std::string::npos) {
                return std::nullopt;
            }
            options.host_env[pair.substr(0, eq)] = pair.substr(eq + 1);
        } else if (arg == "--breakdown") {
            options.breakdown = true;
        } else {
            return std::nullopt;
        }
    }
    if (options.runs < 1 || port_of(options.origin) <= 0) {
        return std::nullopt;
    }
    return options;
}

// The server's certificate, trusted by the system store and by the NSS database of a template
// home that every fresh home copies.
bool make_certificates(const Options& options, const fs::path& template_home) {
    fs::create_directories(template_home);
    // HOME is set for this command alone, so what the script stores under the home directory lands
    // in the template and not in the user's own.
    const std::string command = "HOME='" + template_home.string() + "' '" + TRAVALTO_CERTS_SCRIPT +
                                "' '" + options.certs + "/ca' '" + options.certs + "/certs'";
    return std::system(command.c_str()) == 0;
}

// Returns 2 when the arguments or the setup fail, 1 when a start failed or a side has no sample,
// and 0 otherwise. The certificates have to exist before the server is built, because its
// constructor loads them.
int run(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::cerr
            << "usage: startup_bench [--scenario signin|crm] [--runs N] [--warmups N] "
               "[--settle-ms MS] [--idle-s S] [--host PATH] [--origin https://127.0.0.1:PORT] "
               "[--chromium PATH] [--certs DIR] [--host-env KEY=VALUE]... [--breakdown]\n"
               "The program reaches the server at the origin it was built with ("
            << TRAVALTO_SERVER_ORIGIN << ").\n";
        return 2;
    }
    // Has to happen before the first spawn, so that helpers whose parent exits stay below this
    // process, where they can be weighed and killed.
    if (!adopt_orphans()) {
        std::cerr << "cannot become the reaper of orphaned helpers\n";
        return 2;
    }
    const std::string page = read_file(TRAVALTO_SIGNIN_PAGE);
    if (page.find("__TRAVALTO_SERVER_ORIGIN__") == std::string::npos) {
        std::cerr << "sign-in page without its origin token: " << TRAVALTO_SIGNIN_PAGE << "\n";
        return 2;
    }
    // Short paths: Chromium's singleton socket lives in TMPDIR and a socket path has ~100 bytes.
    const fs::path root = fs::path("/tmp") / ("sb-" + std::to_string(getpid()));
    const fs::path template_home = root / "template-home";
    if (!make_certificates(*options, template_home)) {
        std::cerr << "cannot make the server's certificate in " << options->certs << "\n";
        return 2;
    }
    // One server serves all rounds; measure() clears its records before each start.
    CrmServer server(page, port_of(options->origin),
                     {options->certs + "/certs/cert.pem", options->certs + "/certs/key.pem"},
                     options->crm);
    if (!server.ok()) {
        std::cerr << "cannot listen on " << options->origin << "\n";
        return 2;
    }

    Contender ours{"travalto", {}};
    Contender peer{"chromium", {}};
    int failures = 0;
    const int total = options->warmups + options->runs;
    for (int round = 0; round < total; ++round) {
        // Warm-up rounds are measured and printed like the others but not kept. With the defaults,
        // round 0 is the warm-up and rounds 1 to 5 count.
        const bool warmup = round < options->warmups;
        // Alternate who goes first so that a drift in machine load hits both alike.
        std::vector<Contender*> order{&ours, &peer};
        if (round % 2) {
            std::swap(order[0], order[1]);
        }
        for (Contender* contender : order) {
            // Gives t0, c0, t1 and so on; the contenders' names must differ in their first letter
            // or they would share a directory.
            const fs::path dir = root / (contender->name.substr(0, 1) + std::to_string(round));
            fs::create_directories(dir / "home");
            fs::create_directories(dir / "tmp");
            fs::create_directories(dir / "run");
            // The XDG base directory specification requires the runtime directory to be accessible
            // to its owner alone.
            fs::permissions(dir / "run", fs::perms::owner_all);
            fs::copy(template_home / ".pki", dir / "home" / ".pki", fs::copy_options::recursive);
            const Launch launch = contender == &ours ? travalto_launch(*options, dir)
                                                     : chromium_launch(*options, server, dir);
            const auto sample = measure(launch, server, *options);
            if (!sample) {
                ++failures;
                // Skips the removal below, so the failed start's directory and its output log
                // remain.
                continue;
            }
            std::printf("%s %-8s round %d: %s %7.1f ms, PSS %6.1f MiB",
                        warmup ? "warm-up" : "run    ", contender->name.c_str(), round,
                        options->crm ? "CRM page" : "session check", sample->milestone_ms,
                        sample->pss_mib);
            if (sample->idle_cpu_ms >= 0) {
                std::printf(", idle CPU %6.0f ms", sample->idle_cpu_ms);
            }
            // Still holds this start's value, because the next reset comes with the next
            // measure().
            std::printf("%s%s\n", server.me_origin().empty() ? "" : ", Origin ",
                        server.me_origin().c_str());
            std::fflush(stdout);
            if (!warmup) {
                contender->samples.push_back(*sample);
            }
            // With an error code, a file that cannot be removed does not throw and end the bench.
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    }
    std::error_code ignored;
    // Any failed start, a warm-up included, keeps the whole root directory with the logs in it.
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
    // The table is printed even after a failed start, as long as each side has a sample, but the
    // exit status still reports the failure.
    return failures == 0 ? 0 : 1;
}

} // namespace
} // namespace travalto::bench

int main(int argc, char** argv) {
    return travalto::bench::run(argc, argv);
}
