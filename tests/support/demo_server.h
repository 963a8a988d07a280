#pragma once

#include "core/app_context.h"
#include "support/shell_tests.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace travalto::test {

// The local CRM server double (tools/demo-server) on a port of its own, with
// a certificate the system store trusts and releases signed by the build's
// demo key. Controlled through its /__control/ API.
class DemoServer {
public:
    DemoServer() = default;
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Makes the certificate trusted, then starts the server (port 0: a free
    // one) serving `installer` as its release, with further command-line
    // `options`. Returns an empty text on success, else what went wrong.
    std::string start(int port = 0, const std::string& installer = installer_path(),
                      const QStringList& options = {});
    void stop();

    int port() const { return port_; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

    // Merges `patch` into the switches (RFC 7396).
    void set(const nlohmann::json& patch);
    // Default switches, empty request log.
    void reset();
    // Empties the request log, keeping the switches.
    void clear_requests();
    // The second-factor account's current code.
    std::string totp() const;
    // Every recorded request ({method, path, query, headers}), in arrival order.
    std::vector<nlohmann::json> requests() const;
    std::vector<nlohmann::json> requests_to(const std::string& path) const;
    // The recorded requests for one method and path.
    std::vector<nlohmann::json> requests_to(const std::string& method,
                                            const std::string& path) const;
    // True once the CRM application page was requested with the session cookie.
    bool crm_loaded_with_session() const;

    static std::string installer_path();
    // The bytes of the installer the server serves as its release.
    static QByteArray installer_bytes();
    // Base64 text of the public key that the server's releases verify against.
    static std::string public_key_base64();

private:
    // The answer's body to a control request, or nothing (a test failure) if it failed.
    std::optional<std::string> control_body(const std::string& method, const std::string& path,
                                            const std::string& body = {}) const;
    nlohmann::json control(const std::string& method, const std::string& path,
                           const std::string& body = {}) const;

    QProcess process_;
    int port_ = 0;
};

// The context of an in-process program whose CRM is `server`: its origin, and a blank
// sign-in page in place of the program's own.
AppContext server_context(const DemoServer& server);

// The setup of a test program whose main window opens, as the program's does, with `server`
// as its CRM (server_context()); the commands are the test's to choose.
ShellTestSetup crm_shell_setup(const DemoServer& server);

// For a test program's main: starts `server` on a free port with the demo release and
// `options`; says on standard error why it could not.
bool start_for_program(DemoServer& server, const QStringList& options = {});

// The body of a test program's main whose CRM is the server double: starts one with `options`
// (2 when it cannot), then gives what `run` gives with it.
int with_crm_server(const std::function<int(DemoServer&)>& run, const QStringList& options = {});

} // namespace travalto::test
