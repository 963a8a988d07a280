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
class SSLServer;
}

namespace travalto::bench {

using Clock = std::chrono::steady_clock;

// The CRM server as the program meets it, over HTTPS: the sign-in page (for Chromium, which
// has no embedded copy), the session check and a stand-in for the CRM's own page. The session
// check answers "not signed in", or with a user when `signed_in`: the sign-in page then hands
// over to the CRM page. Records when each request arrives.
class CrmServer {
public:
    struct Tls {
        std::string cert_file;
        std::string key_file;
    };
    // Listens on 127.0.0.1:`port`; `ok()` says whether it could.
    CrmServer(std::string page_template, int port, const Tls& tls, bool signed_in);
    ~CrmServer();
    CrmServer(const CrmServer&) = delete;
    CrmServer& operator=(const CrmServer&) = delete;

    bool ok() const { return listening_; }
    std::string origin() const;

    // Forgets what arrived so far; the next run starts clean.
    void reset();
    // Arrival of the session check (`action=me`) or of the CRM page, or nothing when the time
    // is up.
    std::optional<Clock::time_point> wait_for_me(Clock::time_point deadline);
    std::optional<Clock::time_point> wait_for_crm(Clock::time_point deadline);
    std::optional<Clock::time_point> page_arrival() const;
    // Origin header of the last session check ("travalto://app", none when same-origin).
    std::string me_origin() const;
    std::vector<std::string> other_requests() const;

private:
    std::optional<Clock::time_point> wait_for(std::optional<Clock::time_point> CrmServer::*event,
                                              Clock::time_point deadline);

    std::string page_;
    int port_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    bool listening_ = false;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<Clock::time_point> me_;
    std::optional<Clock::time_point> crm_;
    std::optional<Clock::time_point> page_served_;
    std::string me_origin_;
    std::vector<std::string> others_;
};

} // namespace travalto::bench
