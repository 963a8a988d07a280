#include "server.h"

#include "base64.h"
#include "listen_alone.h"
#include "pages.h"
#include "totp.h"
#include "update/semver.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string_view>

namespace travalto {

namespace {

std::string without_version_prefix(std::string_view version) {
    // A text made only of 'v', or an empty one, makes the search return npos; the cap at size()
    // then yields an empty string where substr would throw.
    return std::string(version.substr(std::min(version.find_first_not_of('v'), version.size())));
}

// Semantic-version order with build metadata ignored; true as well when either text is not a
// semantic version.
bool release_is_newer(std::string_view release, std::string_view current) {
    auto offered = parse_semver(release);
    auto running = parse_semver(current);
    if (!offered || !running) {
        return true;
    }
    // "2.0.0+5" and "2.0.0+3" both become 2.0.0 here, so neither is offered as an update to the
    // other.
    offered->build.clear();
    running->build.clear();
    return is_newer(*offered, *running);
}

using httplib::Request;
using httplib::Response;
using json = nlohmann::json;
// Answers keep their keys in the order they are written here.
using ordered = nlohmann::ordered_json;

constexpr const char* default_release_version = TRAVALTO_NEXT_VERSION;
constexpr const char* release_notes =
    "Fenêtres d’appel plus rapides à l’ouverture et corrections de stabilité.";
constexpr const char* release_pub_date = "2026-12-01T09:00:00Z";
constexpr const char* session_cookie = "travalto_session";
constexpr const char* json_type = "application/json; charset=utf-8";
constexpr const char* html_type = "text/html; charset=utf-8";
constexpr const char* control_header = "X-Travalto-Control";

std::string dump(const ordered& value) {
    // Invalid UTF-8 is replaced with U+FFFD, where the default handler would throw. Text taken
    // from requests can hold such bytes.
    return value.dump(-1, ' ', false, ordered::error_handler_t::replace);
}

std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

ordered to_ordered(const json& value) {
    // Goes through text because the two types store objects differently. The keys come out in the
    // sorted order of `json`, as the order they were sent in is already lost.
    return ordered::parse(dump(value));
}

void send_json(Response& res, int status, const ordered& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(dump(body), json_type);
}

void send_html(Response& res, const std::string& page) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(page, html_type);
}

// Also removes a body and content type set earlier on the same response.
void send_empty(Response& res, int status) {
    res.status = status;
    res.body.clear();
    res.headers.erase("Content-Type");
}

// A control request that changes the server must say so: a JSON body and the control header.
// Neither can be sent cross-site without a pre-flight, which the control API never grants, so a
// web page open in a browser on this machine cannot switch the answers or close the sessions.
bool is_control_request(const Request& req) {
    // "Application/JSON ; charset=utf-8" is cut at the ';', loses its trailing space and is
    // lowered to "application/json". Without a ';' the whole value is kept.
    std::string type = req.get_header_value("Content-Type");
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') {
        type.pop_back();
    }
    for (char& c : type) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return type == "application/json" && req.get_header_value(control_header) == "1";
}

bool is_success(int status) {
    return status >= 200 && status <= 299;
}

// Closes the TCP connection under the TLS session: the client gets no (further) answer.
void drop_connection(const SSL* ssl) {
    if (ssl != nullptr) {
        ::shutdown(SSL_get_fd(ssl), SHUT_RDWR);
    }
}

// A page whose title and only paragraph read `text`.
std::string text_page(const std::string& text) {
    return "<!doctype html><meta charset=utf-8><title>" + html_escape(text) + "</title><p>" +
           html_escape(text);
}

// Asks every client for a certificate signed by the CA of `ca_file`. A client that sends none
// is served too: /travalto/certificat says who is connected.
bool ask_for_client_certificates(SSL_CTX& context, const std::string& ca_file) {
    // The CA file is read twice for two purposes: these names tell the client which issuers are
    // accepted, while the verify locations are what its certificate is checked against.
    STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(ca_file.c_str());
    if (names == nullptr ||
        SSL_CTX_load_verify_locations(&context, ca_file.c_str(), nullptr) != 1) {
        // The list still belongs to this function on failure; popping a null list does nothing.
        sk_X509_NAME_pop_free(names, X509_NAME_free);
        return false;
    }
    // The context takes ownership of the list, so it must not be freed after this.
    SSL_CTX_set_client_CA_list(&context, names);
    // Without SSL_VERIFY_FAIL_IF_NO_PEER_CERT a missing certificate is accepted, but one that does
    // not verify still fails the handshake.
    SSL_CTX_set_verify(&context, SSL_VERIFY_PEER, nullptr);
    return true;
}

// The common name of the client's certificate, empty without one.
std::string client_certificate_name(const SSL* ssl) {
    // This call returns a counted reference, which the X509_free below gives back.
    X509* certificate = ssl != nullptr ? SSL_get1_peer_certificate(ssl) : nullptr;
    if (certificate == nullptr) {
        return {};
    }
    // Zero-filled, so a certificate without a common name yields an empty string. Longer names are
    // cut to 255 bytes.
    char name[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name,
                              sizeof name);
    X509_free(certificate);
    return name;
}

// A value of another type counts as absent: "delay_ms": "500" or 2.5 gives the fallback, not an
// error.
long long int_setting(const json& group, const char* key, long long fallback) {
    const auto it = group.find(key);
    return it != group.end() && it->is_number_integer() ? it->get<long long>() : fallback;
}

// Only a JSON true turns a switch on; 1 and "true" leave it off.
bool bool_setting(const json& group, const char* key) {
    const auto it = group.find(key);
    return it != group.end() && it->is_boolean() && it->get<bool>();
}

std::string string_setting(const json& group, const char* key, const std::string& fallback) {
    const auto it = group.find(key);
    return it != group.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// True when the `basic_auth` switch is off, or the request carries its user and password.
bool has_basic_credentials(const json& group, const Request& req) {
    if (group.empty()) {
        return true;
    }
    // The header is compared as a whole. User "a" with password "b" expects exactly "Basic YTpi";
    // a missing header reads as empty and does not match.
    const std::string expected =
        string_setting(group, "user", "") + ":" + string_setting(group, "password", "");
    return req.get_header_value("Authorization") == "Basic " + base64_encode(expected);
}

// Works on UTF-8 bytes, so "é" becomes "%C3%A9" and the '+' of build metadata "%2B". The loop
// variable is unsigned because a negative char would index before `hex`.
std::string percent_encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

// The largest piece written at once, by send_text() and by the download provider alike.
constexpr std::size_t body_chunk_size = 64 * 1024;

// `chunked`: the body goes out in chunked transfer coding, without a Content-Length.
void send_text(Response& res, const json& group, std::string text, const std::string& type) {
    if (!bool_setting(group, "chunked")) {
        res.set_content(text, type);
        return;
    }
    // The provider runs after the handler has returned, so the lambda shares ownership of the text
    // and does not refer to a local.
    auto body = std::make_shared<const std::string>(std::move(text));
    // `offset` is the number of bytes already sent. A text of 100000 bytes goes out as 65536 and
    // then 34464, and the next call ends the body.
    res.set_chunked_content_provider(type, [body](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size()) {
            sink.done();
            return true;
        }
        return sink.write(body->data() + offset, std::min(body_chunk_size, body->size() - offset));
    });
}

// `pad_to_bytes`: a `padding` key of spaces makes the answer exactly that long.
void send_record(Response& res, const json& group, ordered record) {
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    std::string text = dump(record);
    if (const long long size = int_setting(group, "pad_to_bytes", 0); size > 0) {
        // The empty key is added before measuring so that its own name and quotes are counted.
        // Each space then adds one byte: with `bare` at 120 and a target of 200, 80 spaces are
        // written. A target below `bare` adds none, and the answer stays `bare` bytes long.
        record["padding"] = "";
        const std::size_t bare = dump(record).size();
        record["padding"] = std::string(
            static_cast<std::size_t>(size) > bare ? static_cast<std::size_t>(size) - bare : 0, ' ');
        text = dump(record);
    }
    send_text(res, group, std::move(text), json_type);
}

// A status-only switch: an error status or 204 replaces the whole answer.
bool error_status_only(const json& group) {
    // Statuses 500 and 204 match; 201 does not and is left to apply_success_status(). 0 stands for
    // an unset status.
    const long long status = int_setting(group, "status", 0);
    return status != 0 && !group.contains("body") &&
           (!is_success(static_cast<int>(status)) || status == 204);
}

// A status-only switch with another 2xx status keeps the normal body.
void apply_success_status(const json& group, Response& res) {
    const long long status = int_setting(group, "status", 0);
    if (status != 0 && is_success(static_cast<int>(status))) {
        res.status = static_cast<int>(status);
    }
}

} // namespace

// server_ is built from options_, not from the moved parameter, so the class must declare options_
// before server_: members are initialised in declaration order.
DemoServer::DemoServer(ServerOptions options, std::unique_ptr<ReleaseSigner> signer)
    : options_(std::move(options))
    , signer_(std::move(signer))
    , server_(options_.cert.c_str(), options_.key.c_str()) {
    // Browsers keep several connections open; hanging answers must not starve the pool.
    server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // The routes capture `this`, so the object must stay at the same address while the server
    // exists.
    install_routes();
}

// Holds the real port only once bind() has succeeded.
std::string DemoServer::origin() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

// Checks the certificate and key first, as the client CA is loaded into the TLS context they
// belong to. Returns the port in use, which the caller needs when it asked for port 0.
Result<int> DemoServer::bind() {
    if (!server_.is_valid()) {
        return fail("cannot load the TLS certificate or key");
    }
    if (!options_.client_ca.empty() &&
        !ask_for_client_certificates(*server_.ssl_context(), options_.client_ca)) {
        return fail("cannot load the client CA " + options_.client_ca);
    }
    listen_alone(server_);
    if (options_.port == 0) {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            return fail("cannot bind 127.0.0.1");
        }
    } else {
        if (!server_.bind_to_port("127.0.0.1", options_.port)) {
            return fail("cannot bind 127.0.0.1:" + std::to_string(options_.port));
        }
        port_ = options_.port;
    }
    return port_;
}

// Blocks until stop() is called from another thread.
void DemoServer::run() {
    server_.listen_after_bind();
}

// Delayed handlers are released before the server is stopped, so that a long `delay_ms` does not
// hold up the end of run().
void DemoServer::stop() {
    {
        // The flag changes under the mutex that wait_ms() holds while testing it; otherwise a
        // waiter could miss the notification and sleep its full time.
        std::lock_guard lock(stop_mutex_);
        stopping_ = true;
    }
    stop_cv_.notify_all();
    server_.stop();
}

// Returns true when the time has passed and false when stop() cut it short. A zero or negative
// delay returns true at once, without looking at the flag.
bool DemoServer::wait_ms(long long ms) {
    if (ms <= 0) {
        return true;
    }
    std::unique_lock lock(stop_mutex_);
    return !stop_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

// Returns true when the answer is complete, and the caller must then return without touching it.
// The order decides which switch wins: delay, dropped connection, redirect, custom body, bare
// status. `group` is the caller's copy of the settings, whereas the redirect is asked of settings_
// itself. `drop_now` is false for downloads, which break off halfway instead.
bool DemoServer::apply_switches(const std::string& group_name, const json& group,
                                const Request& req, Response& res, bool drop_now) {
    if (!wait_ms(int_setting(group, "delay_ms", 0))) {
        send_empty(res, 503);
        return true;
    }
    if (drop_now && bool_setting(group, "drop_connection")) {
        drop_connection(req.ssl);
        // The client is already cut off, so this status only completes the response for the
        // library and the logger.
        send_empty(res, 500);
        return true;
    }
    if (auto redirect = settings_.take_redirect(group_name)) {
        // "{hop}": one more than the request's own `hop`, so that a request sent again is
        // redirected to the same place and a chain's hops can be told apart.
        constexpr std::string_view next_hop = "{hop}";
        // With "/a?hop={hop}", a request carrying hop=2 goes to "/a?hop=3" and one without `hop`
        // to "/a?hop=1". Only the first marker is replaced.
        if (const auto at = redirect->location.find(next_hop); at != std::string::npos) {
            const long long hop =
                req.has_param("hop") ? std::atoll(req.get_param_value("hop").c_str()) : 0;
            redirect->location.replace(at, next_hop.size(), std::to_string(hop + 1));
        }
        res.set_redirect(redirect->location, redirect->status);
        return true;
    }
    if (group.contains("body")) {
        const auto& body = group["body"];
        res.status = static_cast<int>(int_setting(group, "status", 200));
        res.set_header("Cache-Control", "no-store");
        // A string body goes out as it is, which allows text that is not valid JSON; any other
        // value is serialised.
        send_text(res, group, body.is_string() ? body.get<std::string>() : dump(body),
                  "application/json");
        return true;
    }
    if (error_status_only(group)) {
        send_empty(res, static_cast<int>(int_setting(group, "status", 0)));
        return true;
    }
    return false;
}

// Follows cookie to token to user name to account, and gives nothing as soon as one step fails.
// The account is returned as a copy.
std::optional<DemoAccount> DemoServer::session_account(const Request& req) const {
    const auto token = cookie_value(req.get_header_value("Cookie"), session_cookie);
    if (!token) {
        return std::nullopt;
    }
    const auto username = sessions_.username_for(*token);
    if (!username) {
        return std::nullopt;
    }
    const DemoAccount* account = find_account(*username);
    return account ? std::optional<DemoAccount>(*account) : std::nullopt;
}

void DemoServer::install_routes() {
    // Runs ahead of the routes. Control paths leave at once, so they are not logged, get no
    // cross-origin headers and need no Basic credentials.
    server_.set_pre_routing_handler([this](const Request& req, Response& res) {
        if (req.path.rfind("/__control/", 0) == 0) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        // Recorded before any decision, so pre-flights and requests refused with 401 are in the
        // log as well.
        requests_.record(req);
        // The headers below depend on the origin, so a cache must not reuse one origin's answer
        // for another.
        res.set_header("Vary", "Origin");
        const bool allowed =
            req.has_header("Origin") && req.get_header_value("Origin") == options_.allowed_origin;
        if (allowed) {
            // The exact origin is named because browsers refuse "*" for requests that carry
            // cookies.
            res.set_header("Access-Control-Allow-Origin", options_.allowed_origin);
            res.set_header("Access-Control-Allow-Credentials", "true");
        }
        // Answered before the Basic check: browsers send pre-flights without credentials, and a
        // 401 would make them fail. Another origin also gets 204, but without the allow headers,
        // so its browser blocks the real request.
        if (req.method == "OPTIONS") {
            if (allowed) {
                res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
                res.set_header("Access-Control-Allow-Headers", "Content-Type");
                // Chromium may ask before a secure context reaches a loopback address.
                if (req.get_header_value("Access-Control-Request-Private-Network") == "true") {
                    res.set_header("Access-Control-Allow-Private-Network", "true");
                }
            }
            res.status = 204;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!has_basic_credentials(settings_.group("basic_auth"), req)) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"CRM Travalto\", charset=\"UTF-8\"");
            send_html(res, text_page("Authentification requise"));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Prints the full target, query included, with the final status.
    server_.set_logger([](const Request& req, const Response& res) {
        std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.target.c_str(), res.status);
    });

    auto api = [this](const Request& req, Response& res) { handle_api(req, res); };
    server_.Get("/travalto/api.php", api);
    server_.Post("/travalto/api.php", api);

    auto crm = [this](const Request& req, Response& res) { handle_crm_page(req, res); };
    server_.Get("/travalto/", crm);
    // Route paths are regular expressions here, hence the escaped dot.
    server_.Get("/travalto/index\\.html", crm);
    server_.Get("/travalto/fichier", [](const Request& req, Response& res) {
        res.set_header("Content-Disposition",
                       "attachment; filename=\"" + req.get_param_value("nom") + "\"");
        res.set_content(std::string(demo_document), "application/pdf");
    });
    server_.Get("/travalto", [](const Request& req, Response& res) {
        // Keeps the query through the redirect: "/travalto?reset=1" leads to "/travalto/?reset=1".
        const std::size_t question = req.target.find('?');
        res.set_redirect("/travalto/" +
                         (question == std::string::npos ? "" : req.target.substr(question)));
    });
    server_.Get("/", [](const Request&, Response& res) { res.set_redirect("/travalto/"); });
    server_.Get("/travalto/certificat", [](const Request& req, Response& res) {
        const std::string name = client_certificate_name(req.ssl);
        // A certificate without a common name is treated like no certificate.
        if (name.empty()) {
            res.status = 403;
        }
        send_html(res,
                  text_page(name.empty() ? "Aucun certificat client" : "Certificat : " + name));
    });
    server_.Get("/favicon\\.ico", [](const Request&, Response& res) { send_empty(res, 204); });
    server_.Get("/travalto/floating-incoming\\.html",
                [](const Request&, Response& res) { send_html(res, floating_incoming_page()); });
    server_.Get("/travalto/floating-call\\.html",
                [](const Request&, Response& res) { send_html(res, floating_call_page()); });
    server_.Get("/travalto/avatar\\.svg", [](const Request& req, Response& res) {
        res.set_content(avatar_svg(req.get_param_value("initiales")), "image/svg+xml");
    });
    server_.Get("/inscription/",
                [](const Request&, Response& res) { send_html(res, signup_page()); });
    server_.Get("/inscription",
                [](const Request&, Response& res) { res.set_redirect("/inscription/"); });

    server_.Get("/updates/info\\.php",
                [this](const Request& req, Response& res) { handle_info(req, res); });
    server_.Get("/updates/check\\.php",
                [this](const Request& req, Response& res) { handle_check(req, res); });
    // Captures a single path segment, which handle_download() reads as matches[1].
    server_.Get("/updates/download/([^/]+)",
                [this](const Request& req, Response& res) { handle_download(req, res); });

    install_control_routes();
}

// The action comes from the request parameters and the method is checked by each handler, so a GET
// for "login" ends in 405, not 404.
void DemoServer::handle_api(const Request& req, Response& res) {
    const std::string action = req.get_param_value("action");
    if (action == "me") {
        handle_me(req, res);
    } else if (action == "login") {
        handle_login(req, res);
    } else if (action == "logout") {
        handle_logout(req, res);
    } else {
        send_json(res, 400, {{"error", "Action inconnue"}});
    }
}

void DemoServer::handle_me(const Request& req, Response& res) {
    const json group = settings_.group("me");
    // Switches come before the method check, so a configured answer also replaces the 405.
    if (apply_switches("me", group, req, res)) {
        return;
    }
    if (req.method != "GET") {
        send_json(res, 405, {{"error", "Méthode non autorisée"}});
        return;
    }
    if (const auto account = session_account(req)) {
        send_json(
            res, 200,
            {{"user", {{"username", account->username}, {"displayName", account->display_name}}}});
    } else {
        send_json(res, 401, {{"error", "Non authentifié"}});
    }
    apply_success_status(group, res);
}

// Goes through the switches, method, JSON shape, password and second factor in that order, and
// opens a session only once all have passed.
void DemoServer::handle_login(const Request& req, Response& res) {
    const json group = settings_.group("login");
    if (apply_switches("login", group, req, res)) {
        return;
    }
    if (req.method != "POST") {
        send_json(res, 405, {{"error", "Méthode non autorisée"}});
        return;
    }
    // With exceptions turned off, a syntax error gives a discarded value that is tested on the
    // next line.
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        send_json(res, 400, {{"error", "Requête invalide"}});
        return;
    }
    const auto username = body.find("username");
    const auto password = body.find("password");
    const auto code = body.find("totp_code");
    if (username == body.end() || !username->is_string() || password == body.end() ||
        !password->is_string()) {
        send_json(res, 400, {{"error", "Identifiant et mot de passe requis"}});
        return;
    }
    // The code may be absent, which is how a client starts a two-step login, but when present it
    // must be a string; a JSON null is refused.
    if (code != body.end() && !code->is_string()) {
        send_json(res, 400, {{"error", "Requête invalide"}});
        return;
    }
    const DemoAccount* account = find_account(username->get<std::string>());
    // An unknown user and a wrong password get the same answer.
    if (account == nullptr || account->password != password->get<std::string>()) {
        send_json(res, 401, {{"error", "Identifiant ou mot de passe incorrect"}});
        return;
    }
    if (!account->totp_secret.empty()) {
        // The first attempt without a code gets 401 with `requires_2fa`. The client then repeats
        // the whole login with `totp_code`, as nothing is remembered between the two requests.
        if (code == body.end()) {
            send_json(res, 401, {{"requires_2fa", true}});
            return;
        }
        const auto secret = base32_decode(account->totp_secret);
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // A secret that does not decode is reported like a wrong code.
        if (!secret || !totp_matches(*secret, code->get<std::string>(), now)) {
            send_json(res, 401, {{"error", "Code de vérification incorrect"}});
            return;
        }
    }
    const std::string token = sessions_.open(account->username);
    // SameSite=None lets the cookie travel with requests from pages of another site, and browsers
    // accept that value only together with Secure. Max-Age is 30 days: 30 × 86400 = 2592000
    // seconds.
    res.set_header("Set-Cookie", std::string(session_cookie) + "=" + token +
                                     "; Path=/; Max-Age=2592000; SameSite=None; Secure; HttpOnly");
    send_json(
        res, 200,
        {{"ok", true},
         {"user", {{"username", account->username}, {"displayName", account->display_name}}}});
    apply_success_status(group, res);
}

// Uses no settings group, so switches do not affect it. Without a session cookie it still answers
// 200.
void DemoServer::handle_logout(const Request& req, Response& res) {
    if (req.method != "POST") {
        send_json(res, 405, {{"error", "Méthode non autorisée"}});
        return;
    }
    if (const auto token = cookie_value(req.get_header_value("Cookie"), session_cookie)) {
        sessions_.close(*token);
    }
    // Max-Age=0 makes the browser delete the cookie; name and path must match those set at login,
    // or the old one would remain.
    res.set_header("Set-Cookie", std::string(session_cookie) +
                                     "=; Path=/; Max-Age=0; SameSite=None; Secure; HttpOnly");
    send_json(res, 200, {{"ok", true}});
}

void DemoServer::handle_crm_page(const Request& req, Response& res) {
    // Of the shared switches, this page honours only the dropped connection.
    if (bool_setting(settings_.group("crm"), "drop_connection")) {
        drop_connection(req.ssl);
        send_empty(res, 500);
        return;
    }
    // Decided before the session lookup, so the reset page is shown whether or not someone is
    // signed in.
    if (req.get_param_value("reset") == "1") {
        send_html(res, reset_page());
        return;
    }
    const auto account = session_account(req);
    const json crm = settings_.group("crm");
    // Missing or non-string settings read as empty. The returned strings are temporaries that live
    // until the send_html() statement ends, long enough for the views crm_page() takes.
    const auto text = [&crm](const char* key) {
        const auto found = crm.find(key);
        return found != crm.end() && found->is_string() ? found->get<std::string>() : "";
    };
    send_html(res,
              crm_page(account ? std::optional<std::string>(account->display_name) : std::nullopt,
                       options_.allowed_origin + "/index.html", text("run"), text("links")));
}

// Offers the default release whatever version the client reports; that version is only echoed
// back. Other answers come from the switches or `fields`.
void DemoServer::handle_info(const Request& req, Response& res) {
    const json group = settings_.group("info");
    if (apply_switches("info", group, req, res)) {
        return;
    }
    ordered body{
        {"available", true},
        {"current_version", req.get_param_value("version")},
        {"new_version", default_release_version},
        {"kind", "minor"},
        {"critical", false},
        {"notes", release_notes},
        {"pub_date", release_pub_date},
    };
    if (const auto fields = group.find("fields"); fields != group.end()) {
        // A merge patch replaces or adds keys, and null removes them: {"critical": true, "notes":
        // null} changes one and drops the other.
        body.merge_patch(to_ordered(*fields));
    }
    send_record(res, group, std::move(body));
    apply_success_status(group, res);
}

// Answers 204 when the release is no newer than the client's `version`, otherwise a manifest with
// a download URL and a signature made on demand.
void DemoServer::handle_check(const Request& req, Response& res) {
    const json group = settings_.group("check");
    if (apply_switches("check", group, req, res)) {
        return;
    }
    const std::string release = string_setting(group, "version", default_release_version);
    // A release that does not parse is offered anyway, so the client sees it.
    const bool newer = release_is_newer(release, req.get_param_value("version"));
    // `force_manifest` sends the manifest for an older or equal release too.
    if (!newer && !bool_setting(group, "force_manifest")) {
        send_empty(res, 204);
        return;
    }
    // The file name adds its own 'v' and the signer expects none, while the manifest keeps the
    // version as configured. "v2.1.0" is announced as such and its file is
    // "Travalto_Update_v2.1.0.exe".
    const std::string plain_version = without_version_prefix(release);
    ordered entry = ordered::object();
    if (!bool_setting(group, "omit_url")) {
        // Encoded so that a '+' in the version survives as part of the path. The name must keep
        // the form that handle_download() accepts.
        entry["url"] = origin() + "/updates/download/" +
                       percent_encode(ReleaseSigner::installer_file_name(plain_version));
    }
    if (!bool_setting(group, "omit_signature")) {
        // The signature switches sit in the `download` group, though they take effect here.
        const json download = settings_.group("download");
        const auto minisig =
            signer_->signature_file({plain_version, bool_setting(download, "sign_with_other_key"),
                                     bool_setting(download, "tamper_trusted_comment"),
                                     bool_setting(download, "legacy_signature")});
        if (!minisig) {
            std::fprintf(stderr, "signing failed: %s\n", minisig.error().c_str());
            send_json(res, 500, {{"error", minisig.error()}});
            return;
        }
        // The whole .minisig text is encoded, comment lines included.
        entry["signature"] = base64_encode(*minisig);
    }
    ordered manifest{
        {"version", release}, {"notes", release_notes}, {"pub_date", release_pub_date}};
    // Places `url` and `signature` beside `version`, or else under `platforms` with the platform
    // key.
    if (bool_setting(group, "top_level")) {
        manifest.update(entry);
    } else {
        manifest["platforms"] = {{string_setting(group, "platform_key", "windows-x86_64"), entry}};
    }
    // Applied last, so `fields` can override or remove anything built above, including `url` and
    // `platforms`.
    if (const auto fields = group.find("fields"); fields != group.end()) {
        manifest.merge_patch(to_ordered(*fields));
    }
    send_record(res, group, std::move(manifest));
    apply_success_status(group, res);
}

void DemoServer::handle_download(const Request& req, Response& res) {
    const json group = settings_.group("download");
    // Passes false so that `drop_connection` is left to the provider below, which cuts the body at
    // its middle.
    if (apply_switches("download", group, req, res, false)) {
        return;
    }
    static const std::regex installer_name(R"(Travalto_Update_v.+\.exe)");
    // Only the form of the name is checked. Whatever the version in it, the same installer is
    // served.
    if (!std::regex_match(req.matches[1].str(), installer_name)) {
        send_empty(res, 404);
        return;
    }
    // The installer is shared, not copied, unless a switch alters it.
    std::shared_ptr<const std::string> bytes(std::shared_ptr<void>(), &signer_->installer_bytes());
    const long long keep = int_setting(group, "truncate_bytes", -1);
    // A length at or beyond the installer's size changes nothing; -1 means the switch is unset.
    const bool truncate = keep >= 0 && static_cast<std::size_t>(keep) < bytes->size();
    if ((bool_setting(group, "tamper") && !bytes->empty()) || truncate) {
        // The change goes into a copy, since the signer still signs the original bytes and other
        // downloads share them.
        auto altered = std::make_shared<std::string>(*bytes);
        // The middle is that of the full installer because truncation comes second: with 1000
        // bytes, byte 500 is inverted, and a `truncate_bytes` of 400 would then cut it off.
        if (bool_setting(group, "tamper") && !altered->empty()) {
            (*altered)[altered->size() / 2] =
                static_cast<char>((*altered)[altered->size() / 2] ^ 0xFF);
        }
        if (truncate) {
            altered->resize(static_cast<std::size_t>(keep));
        }
        bytes = std::move(altered);
    }
    // The body: the installer, then zeros up to `pad_to_bytes`.
    const std::size_t padded =
        static_cast<std::size_t>(std::max<long long>(int_setting(group, "pad_to_bytes", 0), 0));
    // Padding only lengthens: 1000 bytes padded to 5000 get 4000 zeros, and padded to 500 stay
    // 1000.
    const std::size_t total = std::max(bytes->size(), padded);
    const bool drop = bool_setting(group, "drop_connection");
    const long long chunk_delay = int_setting(group, "chunk_delay_ms", 0);
    const SSL* ssl = req.ssl;
    // Called again and again after this handler has returned, so it captures values, with `bytes`
    // keeping an altered copy alive. Returning false ends the transfer and the connection.
    auto provide = [this, bytes, total, drop, chunk_delay,
                    ssl](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        if (offset >= total) {
            sink.done();
            return true; // only a chunked body asks past its end
        }
        if (drop && offset >= total / 2) {
            drop_connection(ssl);
            return false;
        }
        // No pause before the first piece. 1 MiB goes out in 16 pieces, hence 15 delays; a stop
        // during one of them ends the transfer.
        if (offset > 0 && !wait_ms(chunk_delay)) {
            return false;
        }
        std::size_t chunk = std::min({length, body_chunk_size, total - offset});
        if (drop) {
            // Stops exactly at the half, so 1000 bytes always break off after 500. The check above
            // ensures offset < total / 2, so the subtraction cannot wrap.
            chunk = std::min(chunk, total / 2 - offset);
        }
        if (offset < bytes->size()) {
            // A piece never mixes installer and zeros. With 70000 installer bytes padded to
            // 200000, the writes are 65536, 4464, then zeros of 65536 and 64464.
            return sink.write(bytes->data() + offset, std::min(chunk, bytes->size() - offset));
        }
        static const std::string zeros(body_chunk_size, '\0');
        return sink.write(zeros.data(), chunk);
    };
    // Takes precedence over `announce_length`, as a chunked body announces no length.
    if (bool_setting(group, "chunked")) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [provide](std::size_t offset, httplib::DataSink& sink) {
                                             return provide(offset, body_chunk_size, sink);
                                         });
    } else if (const long long announced = int_setting(group, "announce_length", -1);
               announced >= 0) {
        // Announces that length, serves the usual body, then closes.
        res.set_content_provider(
            static_cast<std::size_t>(announced), "application/octet-stream",
            [provide, total](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // With 1000 bytes to serve and 1500 announced, the call at offset 1000 returns
                // false and the client is left 500 bytes short.
                return offset < total && provide(offset, length, sink);
            });
    } else {
        res.set_content_provider(total, "application/octet-stream", provide);
    }
    apply_success_status(group, res);
}

void DemoServer::install_control_routes() {
    // Checked once the body is read, so that the connection stays in step.
    const auto control_post = [this](const char* path, httplib::Server::Handler handler) {
        // Wraps the handler with the check, so a new control route that changes state should be
        // added through control_post. The GET routes only read and go without it.
        server_.Post(path, [handler = std::move(handler)](const Request& req, Response& res) {
            if (!is_control_request(req)) {
                send_json(res, 403,
                          {{"error", std::string("a control request needs Content-Type: "
                                                 "application/json and ") +
                                         control_header + ": 1"}});
                return;
            }
            handler(req, res);
        });
    };
    control_post("/__control/set", [this](const Request& req, Response& res) {
        const json patch = json::parse(req.body, nullptr, false);
        if (patch.is_discarded() || !patch.is_object()) {
            send_json(res, 400, {{"error", "a JSON object is expected"}});
            return;
        }
        // Only reached with a JSON object; a refused body leaves the settings as they were. The
        // answer shows the settings after the merge.
        settings_.merge(patch);
        send_json(res, 200, to_ordered(settings_.snapshot()));
    });
    server_.Get("/__control/settings", [this](const Request&, Response& res) {
        send_json(res, 200, to_ordered(settings_.snapshot()));
    });
    // Clears settings, request log and sessions together, which gives a test a fresh start without
    // a new process.
    control_post("/__control/reset", [this](const Request&, Response& res) {
        settings_.reset();
        requests_.clear();
        sessions_.clear();
        send_json(res, 200, {{"ok", true}});
    });
    server_.Get("/__control/requests", [this](const Request&, Response& res) {
        send_json(res, 200, to_ordered(requests_.entries()));
    });
    control_post("/__control/requests/clear", [this](const Request&, Response& res) {
        requests_.clear();
        send_json(res, 200, {{"ok", true}});
    });
    control_post("/__control/sessions/clear", [this](const Request&, Response& res) {
        sessions_.clear();
        send_json(res, 200, {{"ok", true}});
    });
    server_.Get("/__control/totp", [](const Request&, Response& res) {
        // Computes the current code as handle_login() does, from the same account secret and
        // clock, so a test can complete a two-step login. A secret that does not decode gives an
        // empty body.
        const auto secret = base32_decode(second_factor_account().totp_secret);
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        res.set_header("Cache-Control", "no-store");
        res.set_content(secret ? totp_code(*secret, now) : "", "text/plain; charset=utf-8");
    });
    // Tells a test what was settled at start-up, above all the port when 0 was requested.
    server_.Get("/__control/info", [this](const Request&, Response& res) {
        send_json(res, 200,
                  {{"origin", origin()},
                   {"port", port_},
                   {"allowed_origin", options_.allowed_origin},
                   {"release_version", default_release_version},
                   {"installer_size", signer_->installer_bytes().size()},
                   {"other_public_key", signer_->other_public_key().string()}});
    });
}

} // namespace travalto
