#pragma once

#include "accounts.h"
#include "common/result.h"
#include "control_settings.h"
#include "release_signer.h"
#include "request_log.h"
#include "server_options.h"

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace travalto {

// The CRM server double: account API, CRM pages, floating call pages, update
// endpoints and the control API, over HTTPS on 127.0.0.1.
class DemoServer {
public:
    DemoServer(ServerOptions options, std::unique_ptr<ReleaseSigner> signer);

    // Binds 127.0.0.1 and starts listening; yields the port (useful with port 0).
    Result<int> bind();
    // Accepts connections until stop().
    void run();
    void stop();

private:
    void install_routes();
    void handle_api(const httplib::Request& req, httplib::Response& res);
    void handle_me(const httplib::Request& req, httplib::Response& res);
    void handle_login(const httplib::Request& req, httplib::Response& res);
    void handle_logout(const httplib::Request& req, httplib::Response& res);
    void handle_crm_page(const httplib::Request& req, httplib::Response& res);
    void handle_info(const httplib::Request& req, httplib::Response& res);
    void handle_check(const httplib::Request& req, httplib::Response& res);
    void handle_download(const httplib::Request& req, httplib::Response& res);
    void install_control_routes();

    // Delay, dropped connection, redirect, verbatim body and error status of an
    // endpoint group; true when the answer is settled and the endpoint must not run.
    bool apply_switches(const std::string& group_name, const nlohmann::json& group,
                        const httplib::Request& req, httplib::Response& res, bool drop_now = true);
    // Waits, unless the server stops first (then false).
    bool wait_ms(long long ms);
    std::optional<DemoAccount> session_account(const httplib::Request& req) const;
    std::string origin() const;

    ServerOptions options_;
    std::unique_ptr<ReleaseSigner> signer_;
    httplib::SSLServer server_;
    ControlSettings settings_;
    RequestLog requests_;
    SessionStore sessions_;
    int port_ = 0;
    std::mutex stop_mutex_;
    std::condition_variable stop_cv_;
    bool stopping_ = false;
};

} // namespace travalto
