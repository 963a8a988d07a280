#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace travalto::bench {

using Clock = std::chrono::steady_clock;

// The CRM server as the sign-in page meets it: the page itself and the
// session check, which answers "not signed in". Records when each request
// arrives.
class SigninServer {
public:
    explicit SigninServer(std::string page_template);
    ~SigninServer();
    SigninServer(const SigninServer&) = delete;
    SigninServer& operator=(const SigninServer&) = delete;

    int port() const { return port_; }
    std::string origin() const;

    // Forgets what arrived so far; the next run starts clean.
    void reset();
    // Arrival of the session check (`action=me`), or nothing when the time is up.
    std::optional<Clock::time_point> wait_for_me(Clock::time_point deadline);
    std::optional<Clock::time_point> page_arrival() const;
    // Origin header of the last session check ("travalto://app", none when same-origin).
    std::string me_origin() const;
    std::vector<std::string> other_requests() const;

private:
    std::string page_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<Clock::time_point> me_;
    std::optional<Clock::time_point> page_served_;
    std::string me_origin_;
    std::vector<std::string> others_;
};

} // namespace travalto::bench
