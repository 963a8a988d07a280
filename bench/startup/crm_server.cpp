/*
 * Runs an HTTPS server on the loopback address that hands out two pages and a session answer, and
 * stamps when requests for them arrive. The constructor fills in the page's tokens, registers the
 * handlers, binds, and starts the thread that runs the accept loop; the destructor stops and joins
 * it. Handlers write the event fields under mutex_, and the accessors read them under the same
 * lock. The wait methods sleep on arrived_ until their event is set or the deadline passes. A
 * caller checks ok() first, then calls reset() before each run it times.
 */
#include "crm_server.h"

#include "listen_alone.h"

#include <httplib.h>

namespace travalto::bench {

namespace {

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again: "a" to "aa" turns "aba" into "aabaa" and stops. `from` must not be empty, since
// an empty string is found at every position and the loop would not end.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Browsers refuse the wildcard origin on requests with credentials, so the caller's own origin is
// echoed. A request without an Origin header gets no CORS headers.
void allow_origin(const httplib::Request& req, httplib::Response& res) {
    if (!req.has_header("Origin")) {
        return;
    }
    res.set_header("Access-Control-Allow-Origin", req.get_header_value("Origin"));
    res.set_header("Access-Control-Allow-Credentials", "true");
    res.set_header("Vary", "Origin");
}

// A page of the size and kind of a CRM's first screen: markup and style, no timers.
std::string crm_page() {
    std::string rows;
    for (int i = 1; i <= 40; ++i) {
        const std::string n = std::to_string(i);
        rows += "<tr><td>Chantier " + n + "</td><td>Client " + n +
                "</td><td>Isolation des combles</td><td>En cours</td></tr>\n";
    }
    return "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Travalto "
           "CRM</title><style>body{font-family:sans-serif;margin:0}header{background:#0b5;"
           "color:#fff;padding:12px}table{border-collapse:collapse;width:100%}td{border-bottom:"
           "1px solid #ddd;padding:6px}</style></head><body><header>Tableau de bord</header>"
           "<main><table>" +
           rows + "</table></main></body></html>";
}

} // namespace

CrmServer::CrmServer(std::string page_template, int port, const Tls& tls, bool signed_in)
    : page_(std::move(page_template))
    , port_(port)
    , server_(std::make_unique<httplib::SSLServer>(tls.cert_file.c_str(), tls.key_file.c_str())) {
    replace_all(page_, "__TRAVALTO_SERVER_ORIGIN__", origin());
    replace_all(page_, "__TRAVALTO_VERSION__", TRAVALTO_VERSION);

    server_->Get("/index.html", [this](const httplib::Request&, httplib::Response& res) {
        {
            const std::lock_guard lock(mutex_);
            page_served_ = Clock::now();
        }
        res.set_header("Cache-Control", "no-store");
        // page_ is read without the lock: it is final before the listening thread starts.
        res.set_content(page_, "text/html; charset=utf-8");
    });
    server_->Get("/travalto/", [this](const httplib::Request&, httplib::Response& res) {
        {
            const std::lock_guard lock(mutex_);
            // Keeps the first arrival after a reset; a reload does not move the time.
            if (!crm_) {
                crm_ = Clock::now();
            }
            arrived_.notify_all();
        }
        res.set_header("Cache-Control", "no-store");
        res.set_content(crm_page(), "text/html; charset=utf-8");
    });
    server_->Get("/travalto/api.php", [this, signed_in](const httplib::Request& req,
                                                        httplib::Response& res) {
        // Taken on entry, so neither building the answer nor waiting for the lock counts in the
        // arrival time.
        const auto now = Clock::now();
        allow_origin(req, res);
        if (signed_in) {
            res.set_content(
                R"({"user":{"username":"demo@travalto.fr","displayName":"Zoé Martin"}})",
                "application/json; charset=utf-8");
        } else {
            res.status = 401;
            res.set_content(R"({"error":"Non authentifié"})", "application/json; charset=utf-8");
        }
        if (req.get_param_value("action") == "me") {
            const std::lock_guard lock(mutex_);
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
    // httplib calls this for responses with status 400 and above, so a 401 from the session check
    // is listed here as well as requests that match no route.
    server_->set_error_handler([this](const httplib::Request& req, httplib::Response&) {
        const std::lock_guard lock(mutex_);
        others_.push_back(req.method + " " + req.path);
    });
    listen_alone(*server_);
    listening_ = server_->is_valid() && server_->bind_to_port("127.0.0.1", port_);
    if (listening_) {
        // Bound already: connections made before the loop runs wait in the backlog.
        thread_ = std::thread([this] { server_->listen_after_bind(); });
    }
}

CrmServer::~CrmServer() {
    // The thread exists only if the bind succeeded. It must be joined here, before the members its
    // handlers use are destroyed.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

std::string CrmServer::origin() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

void CrmServer::reset() {
    const std::lock_guard lock(mutex_);
    me_.reset();
    crm_.reset();
    page_served_.reset();
    me_origin_.clear();
    others_.clear();
}

std::optional<Clock::time_point>
CrmServer::wait_for(std::optional<Clock::time_point> CrmServer::*event,
                    Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // Both events share arrived_, so the predicate sends the waiter back to sleep when the other
    // one fired. An event that came before the call returns at once; a timeout returns the still
    // empty optional.
    arrived_.wait_until(lock, deadline, [this, event] { return (this->*event).has_value(); });
    return this->*event;
}

std::optional<Clock::time_point> CrmServer::wait_for_me(Clock::time_point deadline) {
    return wait_for(&CrmServer::me_, deadline);
}

std::optional<Clock::time_point> CrmServer::wait_for_crm(Clock::time_point deadline) {
    return wait_for(&CrmServer::crm_, deadline);
}

std::optional<Clock::time_point> CrmServer::page_arrival() const {
    const std::lock_guard lock(mutex_);
    return page_served_;
}

std::string CrmServer::me_origin() const {
    const std::lock_guard lock(mutex_);
    return me_origin_;
}

std::vector<std::string> CrmServer::other_requests() const {
    const std::lock_guard lock(mutex_);
    return others_;
}

} // namespace travalto::bench
