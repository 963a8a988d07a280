#include "peer.h"

#include "chromium_session.h"
#include "event_wait.h"
#include "floating_server.h"
#include "process_tree.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace travalto::bench {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct RendererCount {
    int before = 0;
    int open = 0;
    bool own = false;
};

// Looks at the browser's renderers around each open, on the server's thread, while the page
// waits for the answer to its checkpoint.
class RendererWatch {
public:
    explicit RendererWatch(pid_t browser)
        : session_(browser) {}

    void checkpoint(const std::string& phase, const std::string& label) {
        const std::lock_guard lock(mutex_);
        if (phase == "before") {
            // Cold as far as the page can make it: the last popup's own renderer has exited.
            if (!ChromiumSession::wait_until_gone(started_for_last_, 20s)) {
                ++still_running_;
            }
            before_ = session_.renderers();
        } else if (phase == "open") {
            const auto now = session_.renderers();
            started_for_last_.clear();
            std::set_difference(now.begin(), now.end(), before_.begin(), before_.end(),
                                std::inserter(started_for_last_, started_for_last_.end()));
            counts_[label].push_back({static_cast<int>(before_.size()),
                                      static_cast<int>(now.size()), !started_for_last_.empty()});
        }
    }

    std::map<std::string, std::vector<RendererCount>> counts() const {
        const std::lock_guard lock(mutex_);
        return counts_;
    }
    int still_running() const {
        const std::lock_guard lock(mutex_);
        return still_running_;
    }

private:
    const ChromiumSession session_;
    mutable std::mutex mutex_;
    std::set<pid_t> before_;
    std::set<pid_t> started_for_last_;
    std::map<std::string, std::vector<RendererCount>> counts_;
    int still_running_ = 0;
};

std::string plan_json(const PeerSetup& setup) {
    nlohmann::json windows = nlohmann::json::array();
    for (const auto& window : setup.windows) {
        windows.push_back({{"label", window.label},
                           {"url", window.url},
                           {"width", window.width},
                           {"height", window.height}});
    }
    return nlohmann::json{{"opens", setup.opens}, {"windows", windows}}.dump();
}

Launch chromium_launch(const PeerSetup& setup, const std::string& page, const fs::path& dir) {
    const std::string home = (dir / "home").string();
    // The page opens its popups without a user gesture: the popup blocker would refuse them.
    return {setup.chromium,
            {"--app=" + page, "--user-data-dir=" + (dir / "profile").string(), "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--no-sandbox", "--disable-popup-blocking"},
            {{"HOME", home},
             {"XDG_CONFIG_HOME", home + "/.config"},
             {"XDG_DATA_HOME", home + "/.local/share"},
             {"XDG_CACHE_HOME", home + "/.cache"},
             {"TMPDIR", (dir / "tmp").string()}},
            (dir / "output.log").string()};
}

std::string tail_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

Result<PeerResults> parse_report(const std::string& report,
                                 const std::map<std::string, std::vector<RendererCount>>& counts) {
    const auto json = nlohmann::json::parse(report, nullptr, false);
    if (!json.is_object() || !json.contains("results") || !json["results"].is_object()) {
        return fail("the peer page's report is not what it should be: " + report);
    }
    if (json.contains("error") && json["error"].is_string()) {
        return fail("the peer page failed: " + json["error"].get<std::string>());
    }
    PeerResults results;
    for (const auto& [label, opens] : json["results"].items()) {
        const auto found = counts.find(label);
        for (std::size_t i = 0; i < opens.size(); ++i) {
            const auto& open = opens[i];
            PeerOpen one;
            one.nav_start = open.value("nav_start", -1.0);
            one.response_end = open.value("response_end", -1.0);
            one.dom_interactive = open.value("dom_interactive", -1.0);
            one.load_event_end = open.value("load_event_end", -1.0);
            if (found != counts.end() && i < found->second.size()) {
                one.renderers_before = found->second[i].before;
                one.renderers_open = found->second[i].open;
                one.own_renderer = found->second[i].own;
            }
            results[label].push_back(one);
        }
    }
    return results;
}

} // namespace

Result<PeerResults> run_peer(FloatingServer& server, const PeerSetup& setup) {
    // Short paths: Chromium's singleton socket lives in TMPDIR and a socket path has ~100 bytes.
    const fs::path dir = fs::path("/tmp") / ("cwp-" + std::to_string(getpid()));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "tmp");

    const Launch launch = chromium_launch(setup, server.origin() + "/travalto/peer-crm.html", dir);
    const pid_t pid = spawn(launch);
    if (pid <= 0) {
        return fail("cannot start " + setup.chromium);
    }
    // Shared with the server's thread, which may still be in a checkpoint if the page stalls.
    const auto watch = std::make_shared<RendererWatch>(pid);
    server.serve_peer(plan_json(setup),
                      [watch](const std::string& phase, const std::string& label) {
                          watch->checkpoint(phase, label);
                      });

    bool exited = false;
    const auto total_opens = static_cast<int>(setup.windows.size()) * setup.opens;
    const auto deadline = 60s + total_opens * 15s;
    const bool reported = spin_until(
        [&] {
            exited = exited || waitpid(pid, nullptr, WNOHANG) == pid;
            return server.peer_report().has_value() || exited;
        },
        deadline);
    const auto report = server.peer_report();
    server.serve_peer({}, {});
    ChromiumSession(pid).kill_all();

    if (!reported || !report) {
        const std::string why = exited ? "Chromium exited before the page reported"
                                       : "no report from the peer page in time";
        const std::string output = tail_of(dir / "output.log");
        fs::remove_all(dir, ignored);
        return fail(why + "; its output:\n" + output);
    }
    fs::remove_all(dir, ignored);
    if (watch->still_running() > 0) {
        std::fprintf(stderr, "peer: a popup's renderer was still running before %d opens\n",
                     watch->still_running());
    }
    return parse_report(*report, watch->counts());
}

} // namespace travalto::bench
