#include "peer.h"

#include "event_wait.h"
#include "floating_server.h"
#include "process_tree.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <tuple>

namespace travalto::bench {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Looks at the browser's renderers around an open, on the server's thread, while the page
// waits for the answer to its checkpoint.
class RendererWatch {
public:
    explicit RendererWatch(pid_t browser)
        : session_(browser) {}

    void checkpoint(const std::string& phase) {
        const std::lock_guard lock(mutex_);
        if (phase == "before") {
            // Cold as far as the page can make it: the last popup's own renderer has exited.
            if (!ProcessSession::wait_until_gone(started_for_last_, 20s)) {
                ++still_running_;
            }
            before_ = session_.renderers();
        } else if (phase == "open") {
            const auto now = session_.renderers();
            started_for_last_.clear();
            std::set_difference(now.begin(), now.end(), before_.begin(), before_.end(),
                                std::inserter(started_for_last_, started_for_last_.end()));
            last_ = {static_cast<int>(before_.size()), static_cast<int>(now.size()),
                     !started_for_last_.empty()};
        }
    }

    // Renderers before, renderers while open, one started for the popup.
    std::tuple<int, int, bool> last() const {
        const std::lock_guard lock(mutex_);
        return last_;
    }
    int still_running() const {
        const std::lock_guard lock(mutex_);
        return still_running_;
    }

private:
    const ProcessSession session_;
    mutable std::mutex mutex_;
    std::set<pid_t> before_;
    std::set<pid_t> started_for_last_;
    std::tuple<int, int, bool> last_{0, 0, false};
    int still_running_ = 0;
};

namespace {

std::string tail_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

Result<PeerOpen> parse_report(const std::string& report) {
    const auto json = nlohmann::json::parse(report, nullptr, false);
    if (!json.is_object()) {
        return fail("the peer page's report is not JSON: " + report);
    }
    if (json.contains("error") && json["error"].is_string()) {
        return fail("the peer page failed: " + json["error"].get<std::string>());
    }
    if (!json.contains("result") || !json["result"].is_object()) {
        return fail("the peer page's report has no result: " + report);
    }
    const auto& result = json["result"];
    PeerOpen open;
    open.nav_start = result.value("nav_start", -1.0);
    open.response_end = result.value("response_end", -1.0);
    open.dom_interactive = result.value("dom_interactive", -1.0);
    open.load_event_end = result.value("load_event_end", -1.0);
    return open;
}

} // namespace

PeerBrowser::PeerBrowser(FloatingServer& server, std::string chromium)
    : server_(server)
    , chromium_(std::move(chromium))
    // Short: Chromium's singleton socket lives in TMPDIR and a socket path has ~100 bytes.
    , dir_(fs::path("/tmp") / ("cwp-" + std::to_string(getpid()))) {}

PeerBrowser::~PeerBrowser() {
    stop();
}

Result<void> PeerBrowser::start() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "tmp");
    const std::string home = (dir_ / "home").string();
    // The page opens its popups without a user gesture: the popup blocker would refuse them.
    const Launch launch{chromium_,
                        {"--app=" + server_.origin() + "/travalto/peer-crm.html",
                         "--user-data-dir=" + (dir_ / "profile").string(), "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--no-sandbox", "--disable-popup-blocking"},
                        {{"HOME", home},
                         {"XDG_CONFIG_HOME", home + "/.config"},
                         {"XDG_DATA_HOME", home + "/.local/share"},
                         {"XDG_CACHE_HOME", home + "/.cache"},
                         {"TMPDIR", (dir_ / "tmp").string()}},
                        (dir_ / "output.log").string()};
    server_.peer().reset();
    const pid_t pid = spawn(launch);
    if (pid <= 0) {
        return fail("cannot start " + chromium_);
    }
    session_.emplace(pid);
    // Shared with the server's thread, which may still be in a checkpoint if the page stalls.
    watch_ = std::make_shared<RendererWatch>(pid);
    server_.peer().set_checkpoint(
        [watch = watch_](const std::string& phase) { watch->checkpoint(phase); });
    if (!spin_until([&] { return server_.peer().ready() || exited(); }, 60s) || exited_) {
        return failure("the peer page did not ask for a window");
    }
    return {};
}

Result<PeerOpen> PeerBrowser::open(const PeerWindow& window) {
    if (!session_) {
        return fail("the peer browser is not running");
    }
    server_.peer().send(nlohmann::json{
        {"label", window.label},
        {"url", window.url},
        {"width", window.width},
        {"height",
         window.height}}.dump());
    std::optional<std::string> report;
    spin_until(
        [&] {
            report = server_.peer().take_report();
            return report.has_value() || exited();
        },
        120s);
    if (!report) {
        return failure(exited_ ? "the peer browser exited"
                               : "no report from the peer page in time");
    }
    auto open = parse_report(*report);
    if (!open) {
        return open;
    }
    std::tie(open->renderers_before, open->renderers_open, open->own_renderer) = watch_->last();
    return open;
}

bool PeerBrowser::owns(pid_t pid) const {
    return session_ && session_->contains(pid);
}

bool PeerBrowser::exited() {
    exited_ = exited_ || (session_ && waitpid(session_->leader(), nullptr, WNOHANG) > 0);
    return exited_;
}

Failure PeerBrowser::failure(const std::string& why) {
    return fail(why + "; its output:\n" + tail_of(dir_ / "output.log"));
}

void PeerBrowser::stop() {
    if (!session_) {
        return;
    }
    server_.peer().finish();
    session_->kill_all();
    session_.reset();
    if (watch_ && watch_->still_running() > 0) {
        std::fprintf(stderr, "peer: a popup's renderer was still running before %d opens\n",
                     watch_->still_running());
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

} // namespace travalto::bench
