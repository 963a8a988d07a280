/*
 * Serves three fixed pages on a loopback port and notes when the last page request came in. The
 * constructor binds the port, registers the page handlers, hands the server to the peer channel
 * and only then starts the thread that listens. Handlers run apart from the thread that asks for
 * arrivals, so record(), reset() and arrival() share one mutex. Only one path and one time are
 * kept: a request for another page replaces both.
 */
#include "floating_server.h"

#include <httplib.h>

namespace travalto::bench {

namespace {

// The texts come from the query string and are set through textContent, so markup in a caller's
// name shows as plain text.
constexpr const char* incoming_page = R"HTML(<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>Appel entrant — Travalto</title>
<style>
  html,body{background:transparent;margin:0;height:100%;overflow:hidden}
  body{font-family:system-ui,sans-serif;color:#eef2f8}
  .card{box-sizing:border-box;margin:8px;height:calc(100% - 16px);padding:20px;border-radius:16px;
        background:rgba(15,30,58,.94);display:flex;flex-direction:column;align-items:center;gap:10px}
  #name{font-size:20px;font-weight:600}
  #sub,#room{font-size:13px;opacity:.8}
  button{margin-top:auto;padding:10px 24px;border:0;border-radius:20px;background:#d94b4b;color:#fff}
</style></head>
<body><div class="card"><div id="name"></div><div id="sub"></div><div id="room"></div>
<button id="close" type="button">Fermer</button></div>
<script>
  const q = new URLSearchParams(location.search);
  for (const k of ['name', 'sub', 'room']) document.getElementById(k).textContent = q.get(k) || '';
  document.getElementById('close').onclick = () => window.__TRAVALTO__.invoke('close_incoming_call');
</script></body></html>
)HTML";

// `started` is in epoch milliseconds; when it is missing, zero or not a number, the count starts
// at the page's load. After 75,400 ms s is 75 and the page shows 01:15. Minutes do not roll over
// into hours: 3,700 s shows as 61:40.
constexpr const char* mini_page = R"HTML(<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>Appel en cours</title>
<style>
  html,body{background:transparent;margin:0;height:100%;overflow:hidden}
  body{font-family:system-ui,sans-serif;color:#eef2f8}
  .card{box-sizing:border-box;margin:6px;height:calc(100% - 12px);padding:14px;border-radius:14px;
        background:rgba(15,30,58,.94);display:flex;flex-direction:column;gap:8px}
  #elapsed{font-size:22px;font-variant-numeric:tabular-nums;font-weight:600}
  button{margin-top:auto;padding:8px 18px;border:0;border-radius:18px;background:#d94b4b;color:#fff}
</style></head>
<body><div class="card"><div id="name"></div><div id="elapsed">00:00</div><div id="me"></div>
<button id="hangup" type="button">Raccrocher</button></div>
<script>
  const q = new URLSearchParams(location.search);
  document.getElementById('name').textContent = q.get('name') || '';
  document.getElementById('me').textContent = q.get('me') || '';
  const started = Number(q.get('started')) || Date.now();
  const pad = (n) => String(n).padStart(2, '0');
  const tick = () => {
    const s = Math.max(0, Math.floor((Date.now() - started) / 1000));
    document.getElementById('elapsed').textContent = pad(Math.floor(s / 60)) + ':' + pad(s % 60);
  };
  tick();
  setInterval(tick, 500);
  document.getElementById('hangup').onclick = () => window.__TRAVALTO__.invoke('close_call_mini');
</script></body></html>
)HTML";

constexpr const char* crm_page =
    "<!doctype html><meta charset=utf-8><title>Travalto</title><body>CRM</body>";

} // namespace

FloatingServer::FloatingServer()
    : server_(std::make_unique<httplib::Server>()) {
    // The system picks a free port; origin() builds the address from it.
    port_ = server_->bind_to_any_port("127.0.0.1");
    const auto serve = [this](const char* body) {
        return [this, body](const httplib::Request& req, httplib::Response& res) {
            // Noted before the answer is built, so that the arrival does not include that work.
            record(req.path);
            // Makes the browser ask again at each open; a page taken from its cache would leave no
            // arrival here.
            res.set_header("Cache-Control", "no-store");
            res.set_content(body, "text/html; charset=utf-8");
        };
    };
    server_->Get("/travalto/floating-incoming.html", serve(incoming_page));
    server_->Get("/travalto/floating-call.html", serve(mini_page));
    server_->Get("/travalto/crm.html", serve(crm_page));
    peer_.install(*server_);
    // Bound already: connections made before the loop runs wait in the backlog.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

FloatingServer::~FloatingServer() {
    peer_.finish(); // answers a poll of the peer page still waiting
    server_->stop();
    // listen_after_bind() returns once the server is stopped; destroying the thread object
    // unjoined would end the program.
    thread_.join();
}

std::string FloatingServer::origin() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FloatingServer::record(const std::string& path) {
    // Read before taking the lock, so a wait for the mutex does not shift the time.
    const auto now = Clock::now();
    const std::lock_guard lock(mutex_);
    last_path_ = path;
    last_arrival_ = now;
}

void FloatingServer::reset() {
    const std::lock_guard lock(mutex_);
    last_path_.clear();
    last_arrival_.reset();
}

std::optional<Clock::time_point> FloatingServer::arrival(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    // Empty after reset(), and also when the last page asked for was a different one.
    return last_path_ == path ? last_arrival_ : std::nullopt;
}

} // namespace travalto::bench
