#include "support/demo_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <httplib.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>

namespace travalto::test {
namespace {

const std::string ca_dir = std::string(TEST_CERTS_DIR) + "/ca";
const std::string cert_dir = std::string(TEST_CERTS_DIR) + "/certs";

} // namespace

DemoServer::~DemoServer() {
    stop();
}

std::string DemoServer::start(int port, const std::string& installer, const QStringList& options) {
    // Trusts the certificate in this test's HOME as well.
    if (QProcess::execute(QStringLiteral(CERTS_SCRIPT), {QString::fromStdString(ca_dir),
                                                         QString::fromStdString(cert_dir)}) != 0) {
        return "scripts/certs failed";
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test program that dies (a sanitizer's report ends it at once) takes its server along:
    // an orphan would keep CTest waiting on the output they shared.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    const QStringList arguments{
        QStringLiteral("--port"),        QString::number(port),
        QStringLiteral("--cert"),        QString::fromStdString(cert_dir + "/cert.pem"),
        QStringLiteral("--key"),         QString::fromStdString(cert_dir + "/key.pem"),
        QStringLiteral("--signing-key"), QStringLiteral(SIGNING_KEY),
        QStringLiteral("--installer"),   QString::fromStdString(installer)};
    process_.start(QStringLiteral(DEMO_SERVER), arguments + options);
    port_ = 0;
    QByteArray line;
    QDeadlineTimer deadline(30000);
    while (!line.contains('\n') && !deadline.hasExpired() &&
           process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(200);
        line += process_.readAllStandardOutput();
    }
    const QByteArray prefix = "listening on https://127.0.0.1:";
    if (!line.startsWith(prefix)) {
        return "the server did not start: " + line.toStdString();
    }
    port_ = line.mid(prefix.size()).trimmed().toInt();
    return {};
}

void DemoServer::stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
}

std::optional<std::string> DemoServer::control_body(const std::string& method,
                                                    const std::string& path,
                                                    const std::string& body) const {
    httplib::SSLClient client("127.0.0.1", port_);
    client.set_ca_cert_path((ca_dir + "/rootCA.pem").c_str());
    client.enable_server_certificate_verification(true);
    const auto answer = method == "GET" ? client.Get(path.c_str())
                                        : client.Post(path.c_str(), {{"X-Travalto-Control", "1"}},
                                                      body, "application/json");
    if (!answer || answer->status != 200) {
        ADD_FAILURE() << "control " << path << " failed";
        return std::nullopt;
    }
    return answer->body;
}

nlohmann::json DemoServer::control(const std::string& method, const std::string& path,
                                   const std::string& body) const {
    const auto answer = control_body(method, path, body);
    return answer ? nlohmann::json::parse(*answer, nullptr, false) : nlohmann::json(nullptr);
}

void DemoServer::set(const nlohmann::json& patch) {
    control("POST", "/__control/set", patch.dump());
}

void DemoServer::reset() {
    control("POST", "/__control/reset");
}

void DemoServer::clear_requests() {
    control("POST", "/__control/requests/clear", "{}");
}

std::string DemoServer::totp() const {
    return control_body("GET", "/__control/totp").value_or("");
}

std::vector<nlohmann::json> DemoServer::requests() const {
    const nlohmann::json list = control("GET", "/__control/requests");
    return list.is_array() ? list.get<std::vector<nlohmann::json>>()
                           : std::vector<nlohmann::json>{};
}

std::vector<nlohmann::json> DemoServer::requests_to(const std::string& path) const {
    std::vector<nlohmann::json> matching;
    for (const auto& request : requests()) {
        if (request.value("path", "") == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

std::vector<nlohmann::json> DemoServer::requests_to(const std::string& method,
                                                    const std::string& path) const {
    std::vector<nlohmann::json> matching;
    for (const auto& request : requests_to(path)) {
        if (request.value("method", "") == method) {
            matching.push_back(request);
        }
    }
    return matching;
}

bool DemoServer::crm_loaded_with_session() const {
    for (const auto& request : requests_to("GET", "/travalto/")) {
        if (request["headers"].value("cookie", "").find("travalto_session=") != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string DemoServer::installer_path() {
    return DEMO_INSTALLER;
}

QByteArray DemoServer::installer_bytes() {
    QFile file(QStringLiteral(DEMO_INSTALLER));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

AppContext server_context(const DemoServer& server) {
    AppContext context;
    context.config = config_for_origin(server.origin());
    context.assets.emplace(QStringLiteral("/index.html"),
                           "<!doctype html><meta charset=utf-8><title>Connexion</title><body>");
    return context;
}

int with_crm_server(const std::function<int(DemoServer&)>& run, const QStringList& options) {
    DemoServer server;
    if (!start_for_program(server, options)) {
        return 2;
    }
    return run(server);
}

ShellTestSetup crm_shell_setup(const DemoServer& server) {
    ShellTestSetup setup;
    setup.context = server_context(server);
    setup.main_window = true;
    return setup;
}

bool start_for_program(DemoServer& server, const QStringList& options) {
    const std::string failed = server.start(0, DemoServer::installer_path(), options);
    if (!failed.empty()) {
        std::fprintf(stderr, "%s\n", failed.c_str());
    }
    return failed.empty();
}

std::string DemoServer::public_key_base64() {
    QFile file(QStringLiteral(PUBLIC_KEY));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toBase64().toStdString() : std::string();
}

} // namespace travalto::test
