#pragma once

#include "peer_channel.h"

#include <chrono>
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
// It also serves the peer browser's CRM page and talks with it (peer()).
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
    PeerChannel& peer() { return peer_; }

private:
    void record(const std::string& path);

    PeerChannel peer_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::string last_path_;
    std::optional<Clock::time_point> last_arrival_;
};

} // namespace travalto::bench
