/*
 * Serves a sign-in page and a session check on the loopback interface and notes when they are
 * asked for. The request handlers run on the server's threads and write the records under mutex_;
 * the accessors read them under the same lock. The constructor binds first, since the page needs
 * the port, then adds the routes and only then starts the listening thread. reset() separates one
 * run from the next.
 */
#include "signin_server.h"

#include <httplib.h>

namespace travalto::bench {

namespace {

// Searching resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. `from` must not be empty, or the loop never ends.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

void allow_origin(const httplib::Request& req, httplib::Response& res) {
    if (!req.has_header("Origin")) {
        return;
    }
    // Browsers refuse the wildcard for requests with credentials, so the caller's own origin is
    // sent back.
    res.set_header("Access-Control-Allow-Origin", req.get_header_value("Origin"));
    res.set_header("Access-Control-Allow-Credentials", "true");
    res.set_header("Vary", "Origin");
}

} // namespace

SigninServer::SigninServer(std::string page_template)
    : server_(std::make_unique<httplib::Server>()) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    page_ = std::move(page_template);
    replace_all(page_, "__TRAVALTO_SERVER_ORIGIN__", origin());

    server_->Get("/index.html", [this](const httplib::Request&, httplib::Response& res) {
        {
            const std::lock_guard lock(mutex_);
            page_served_ = Clock::now();
        }
        res.set_header("Cache-Control", "no-store");
        res.set_content(page_, "text/html; charset=utf-8");
    });
    server_->Get("/travalto/api.php", [this](const httplib::Request& req, httplib::Response& res) {
        // Taken before the lock, so waiting for the mutex does not delay the recorded time.
        const auto now = Clock::now();
        allow_origin(req, res);
        res.status = 401;
        res.set_content(R"({"error":"Non authentifié"})", "application/json; charset=utf-8");
        if (req.get_param_value("action") == "me") {
            const std::lock_guard lock(mutex_);
            // The first check since reset() sets both time and origin; later ones change neither.
            if (!me_) {
                me_ = now;
                me_origin_ = req.get_header_value("Origin");
            }
            arrived_.notify_all();
        }
    });
    server_->Options(".*", [](const httplib::Request& req, httplib::Response& res) {
        allow_origin(req, res);
        res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Content-Type");
        res.set_header("Access-Control-Allow-Private-Network", "true");
        res.status = 204;
    });
    server_->set_error_handler([this](const httplib::Request& req, httplib::Response&) {
        const std::lock_guard lock(mutex_);
        others_.push_back(req.method + " " + req.path);
    });
    // Bound already: connections made before the loop runs wait in the backlog.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

SigninServer::~SigninServer() {
    // The handlers use this object's members, so the listening thread must end before they are
    // destroyed.
    server_->stop();
    thread_.join();
}

std::string SigninServer::origin() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void SigninServer::reset() {
    const std::lock_guard lock(mutex_);
    me_.reset();
    page_served_.reset();
    me_origin_.clear();
    others_.clear();
}

std::optional<Clock::time_point> SigninServer::wait_for_me(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // A check that came before the call ends the wait at once; if none comes by the deadline, me_
    // is still empty and so is the result.
    arrived_.wait_until(lock, deadline, [this] { return me_.has_value(); });
    return me_;
}

std::optional<Clock::time_point> SigninServer::page_arrival() const {
    const std::lock_guard lock(mutex_);
    return page_served_;
}

std::string SigninServer::me_origin() const {
    const std::lock_guard lock(mutex_);
    return me_origin_;
}

std::vector<std::string> SigninServer::other_requests() const {
    const std::lock_guard lock(mutex_);
    return others_;
}

} // namespace travalto::bench
