#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace travalto::bench {

using Clock = std::chrono::steady_clock;

// The CRM server's floating call pages (small, transparent, as the real ones),
// plus a blank CRM page. Records when the last request for each page arrived.
// For the peer browser it also serves a CRM page that opens the call pages itself
// (/travalto/peer-crm.html) and takes that page's checkpoints and results.
class FloatingServer {
public:
    FloatingServer();
    ~FloatingServer();
    FloatingServer(const FloatingServer&) = delete;
    FloatingServer& operator=(const FloatingServer&) = delete;

    std::string origin() const;
    void reset();
    // Arrival of the last request for this path, e.g. "/travalto/floating-call.html".
    std::optional<Clock::time_point> arrival(const std::string& path) const;

    // Called on the server's thread for each checkpoint of the peer page; the page waits for
    // the answer, which is sent when this returns.
    using Checkpoint = std::function<void(const std::string& phase, const std::string& label)>;
    // What the peer page opens (see peer_page.h) and who hears its checkpoints.
    void serve_peer(std::string plan_json, Checkpoint checkpoint);
    // The body the peer page posted at the end, once it has.
    std::optional<std::string> peer_report() const;

private:
    void record(const std::string& path);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::string last_path_;
    std::optional<Clock::time_point> last_arrival_;
    std::string peer_plan_;
    Checkpoint peer_checkpoint_;
    std::optional<std::string> peer_report_;
};

} // namespace travalto::bench
