// Starts the real server binary on a free port and talks to it over HTTPS the way
// the sign-in page and the update channel do; signatures are checked with minisign.
#include "release_signer.h"
#include "run_program.h"
#include "server.h"
#include "server_options.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

extern char** environ;

namespace travalto {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A file that cannot be opened gives an empty string, not an error.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The stream is a temporary, so it is flushed and closed before the function returns and another
// process can then read the whole file.
void write_all(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Decodes padded base64 and yields an empty string when OpenSSL refuses the input. EVP_DecodeBlock
// counts padding as zero bytes, so its result is a multiple of three and the '=' signs must be
// taken off: "TQ==" gives n = 3 and padding = 2, which leaves the single byte "M".
std::string base64_decode(const std::string& text) {
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) {
        return {};
    }
    std::size_t padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) {
        ++padding;
    }
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

// Runs one server process for the whole suite, since starting it needs certificates and a spawn.
// The tests therefore share its port and state, and SetUp resets that state through the control
// API before each of them.
class DemoServerSmoke : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the XXXXXX in place, so the string must be writable and work_ can only
        // be set afterwards.
        std::string pattern = (fs::temp_directory_path() / "demo-server-smoke-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work_ = pattern;
        fs::create_directories(work_ / "home");
        // Must precede the spawn below: the server is handed environ, and so sees a home directory
        // inside work_ instead of the user's own.
        setenv("HOME", (work_ / "home").c_str(), 1);
        const fs::path ca_dir = fs::path(TEST_CERTS_DIR) / "ca";
        const fs::path cert_dir = fs::path(TEST_CERTS_DIR) / "certs";
        // The server is started with cert.pem and key.pem from cert_dir, and client() trusts
        // rootCA.pem, so the script has to finish first.
        auto certs = run_program({CERTS_SCRIPT, ca_dir.string(), cert_dir.string()});
        ASSERT_TRUE(certs.ok()) << certs.error();
        ca_file_ = ca_dir / "rootCA.pem";

        // The server's standard output goes into this pipe, because the port it picked is known
        // only from the line it prints. Its standard error goes to a log file, which is quoted if
        // the start fails.
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string log = (work_ / "server.log").string();
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const std::vector<std::string> args{DEMO_SERVER,
                                            "--port",
                                            "0",
                                            "--cert",
                                            (cert_dir / "cert.pem").string(),
                                            "--key",
                                            (cert_dir / "key.pem").string(),
                                            "--signing-key",
                                            SIGNING_KEY,
                                            "--installer",
                                            DEMO_INSTALLER,
                                            "--state-dir",
                                            (work_ / "state").string()};
        // argv holds pointers into the strings of args, so args must stay alive and unchanged
        // until posix_spawn returns. The list ends with a null pointer, as exec requires.
        std::vector<char*> argv;
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&server_pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // While the parent holds the write end, the pipe never reaches end of file. Closing it
        // lets read return 0 as soon as a server that failed to start exits, instead of waiting
        // for the poll to time out.
        close(out[1]);

        std::string line;
        pollfd waiting{out[0], POLLIN, 0};
        // A read may return only part of the line, so pieces are collected until a newline
        // arrives. The 20 seconds apply to each wait, not to the loop as a whole; a timeout leaves
        // the line incomplete and the prefix check below reports it.
        while (line.find('\n') == std::string::npos && poll(&waiting, 1, 20000) > 0) {
            char buffer[256];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            line.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        const std::string prefix = "listening on https://127.0.0.1:";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line << read_all(log);
        // The first newline must also be the last character read, so a second line that arrived
        // with the first is noticed.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "exactly one line is expected";
        // stoi stops at the newline: "43127\n" gives 43127. Port 0 was requested, so a positive
        // number here is the one the system assigned.
        port_ = std::stoi(line.substr(prefix.size()));
        ASSERT_GT(port_, 0);
    }

    static void TearDownTestSuite() {
        // server_pid_ is still -1 if the setup stopped before the spawn, and kill with -1 would
        // signal every process the user may signal.
        if (server_pid_ > 0) {
            kill(server_pid_, SIGTERM);
            int status = 0;
            // Waiting first collects the exit status and makes sure the server no longer uses its
            // state directory when work_ is removed. Death by the signal itself fails the check;
            // the server has to handle SIGTERM and return 0.
            waitpid(server_pid_, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "the server stops cleanly on SIGTERM";
        }
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }

    // Without this, switches set by one test would still shape the answers in the next.
    void SetUp() override {
        auto reset = control("/__control/reset");
        ASSERT_TRUE(reset && reset->status == 200);
    }

    // Each call makes a new client that trusts only the test root and checks the server
    // certificate. It remembers no cookies, so a test that wants a session must send the Cookie
    // header itself.
    static std::unique_ptr<httplib::SSLClient> client() {
        auto cli = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
        cli->set_ca_cert_path(ca_file_.c_str());
        cli->enable_server_certificate_verification(true);
        return cli;
    }

    static httplib::Result login(const json& body, const httplib::Headers& headers = {}) {
        return client()->Post("/travalto/api.php?action=login", headers, body.dump(),
                              "application/json");
    }

    // A control request as the control API wants it: JSON and the control header.
    static httplib::Result control(const std::string& path, const std::string& body = "{}") {
        return client()->Post(path, {{"X-Travalto-Control", "1"}}, body, "application/json");
    }

    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    static void set(const json& patch) {
        auto res = control("/__control/set", patch.dump());
        ASSERT_TRUE(res && res->status == 200);
    }

    static inline fs::path work_;
    static inline fs::path ca_file_;
    static inline pid_t server_pid_ = -1;
    static inline int port_ = 0;
};

// Follows one session from the anonymous 401 through refused logins to the signed-in page. The
// order matters at both ends: the cookie comes from the successful login, and the log check at the
// end expects the first request here to be the oldest entry.
TEST_F(DemoServerSmoke, SessionCookieFlowWithCredentialedCors) {
    const httplib::Headers app_origin{{"Origin", "travalto://app"}};
    auto me = client()->Get("/travalto/api.php?action=me", app_origin);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 401);
    EXPECT_EQ(json::parse(me->body), json({{"error", "Non authentifié"}}));
    EXPECT_EQ(me->get_header_value("Access-Control-Allow-Origin"), "travalto://app");
    EXPECT_EQ(me->get_header_value("Access-Control-Allow-Credentials"), "true");

    auto preflight = client()->Options("/travalto/api.php?action=login",
                                       {{"Origin", "travalto://app"},
                                        {"Access-Control-Request-Method", "POST"},
                                        {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(preflight);
    // Browsers accept any 2xx status for a pre-flight, so the test does not insist on one of the
    // two.
    EXPECT_TRUE(preflight->status == 200 || preflight->status == 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "travalto://app");
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "Content-Type");

    auto foreign = client()->Get("/travalto/api.php?action=me", {{"Origin", "https://evil.test"}});
    ASSERT_TRUE(foreign);
    // The request is still answered; leaving the header out is what makes a browser withhold the
    // answer from a page of that origin.
    EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));

    auto wrong = login({{"username", "demo@travalto.fr"}, {"password", "nope"}}, app_origin);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_EQ(json::parse(wrong->body)["error"], "Identifiant ou mot de passe incorrect");
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));

    // The body is cut off inside the object, so it cannot be parsed. The server must still answer
    // with a JSON error that the page can show.
    auto malformed =
        client()->Post("/travalto/api.php?action=login", "{\"username\":", "application/json");
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 400);
    EXPECT_TRUE(json::parse(malformed->body)["error"].is_string());

    auto ok = login({{"username", "demo@travalto.fr"}, {"password", "travalto-demo"}}, app_origin);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    const std::string cookie = ok->get_header_value("Set-Cookie");
    EXPECT_EQ(cookie.rfind("travalto_session=", 0), 0u) << cookie;
    for (const char* attribute : {"; Path=/", "; SameSite=None", "; Secure", "; HttpOnly"}) {
        EXPECT_NE(cookie.find(attribute), std::string::npos) << attribute << " in " << cookie;
    }

    // Only the name and value go back to the server: "travalto_session=abc; Path=/" is cut to
    // "travalto_session=abc".
    auto signed_in = client()->Get("/travalto/api.php?action=me",
                                   {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    ASSERT_TRUE(signed_in);
    EXPECT_EQ(signed_in->status, 200);
    EXPECT_EQ(json::parse(signed_in->body)["user"],
              json({{"username", "demo@travalto.fr"}, {"displayName", "Camille Durand"}}));

    auto page = client()->Get("/travalto/", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("Bonjour, Camille Durand"), std::string::npos);

    // The request log shows what each request carried, and never a password.
    auto log = client()->Get("/__control/requests");
    ASSERT_TRUE(log);
    // The closing quote limits the search to text that ends with the password, so a longer name
    // such as travalto-demo-server does not count as a hit.
    EXPECT_EQ(log->body.find("travalto-demo\""), std::string::npos);
    const json entries = json::parse(log->body);
    ASSERT_FALSE(entries.empty());
    // Of the requests above, only the first has both action=me and the app's origin, so these
    // checks also prove that the log starts with the oldest request.
    EXPECT_EQ(entries[0]["path"], "/travalto/api.php");
    EXPECT_EQ(entries[0]["query"], "action=me");
    EXPECT_EQ(entries[0]["headers"]["origin"], "travalto://app");
}

// What a page on another site can send without a pre-flight (a form, a text/plain fetch or
// beacon) never reaches the control API; nor does a request that misses one of the two marks.
TEST_F(DemoServerSmoke, ControlChangesNeedJsonAndTheControlHeader) {
    set({{"me", {{"status", 500}}}});
    // The patch differs from the 500 set just before, so a refused request that took effect anyway
    // would show: 204 after a set, and no 500 after a reset.
    const std::string patch = json({{"me", {{"status", 204}}}}).dump();
    const struct {
        const char* name;
        const char* content_type;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"text/plain, as a cross-site fetch or beacon", "text/plain", {}, 403},
        {"form", "application/x-www-form-urlencoded", {}, 403},
        {"JSON without the header", "application/json", {}, 403},
        {"header without JSON", "text/plain", {{"X-Travalto-Control", "1"}}, 403},
        {"header with another value", "application/json", {{"X-Travalto-Control", "0"}}, 403},
        {"both, with a charset",
         "Application/JSON; charset=utf-8",
         {{"X-Travalto-Control", "1"}},
         200},
    };
    // The accepted case has to stay last. It really changes and resets the settings, so a refused
    // case after it would no longer find the 500. Its mixed-case type with a charset shows that
    // letter case and parameters are ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* path : {"/__control/set", "/__control/reset", "/__control/sessions/clear",
                                 "/__control/requests/clear"}) {
            auto res = client()->Post(path, c.headers, patch, c.content_type);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status) << path;
            if (c.status == 403) {
                const json settings = json::parse(client()->Get("/__control/settings")->body);
                EXPECT_EQ(settings["me"]["status"], 500) << path;
            }
        }
    }
}

TEST_F(DemoServerSmoke, SecondFactorAccountNeedsTheCurrentTotpCode) {
    const json creds{{"username", "2fa@travalto.fr"}, {"password", "travalto-demo"}};
    auto first = login(creds);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 401);
    // The whole body is compared, so the answer for a missing code carries no error text and can
    // be told apart from a wrong password, although both are 401.
    EXPECT_EQ(json::parse(first->body), json({{"requires_2fa", true}}));

    auto code = client()->Get("/__control/totp");
    ASSERT_TRUE(code);
    ASSERT_EQ(code->body.size(), 6u);
    std::string wrong_code = code->body;
    // Changes the first digit and keeps six digits, so the code is well formed but differs from
    // the one just read: "123456" becomes "223456" and "912345" becomes "012345".
    wrong_code[0] = wrong_code[0] == '9' ? '0' : static_cast<char>(wrong_code[0] + 1);

    json with_wrong = creds;
    with_wrong["totp_code"] = wrong_code;
    auto rejected = login(with_wrong);
    ASSERT_TRUE(rejected);
    EXPECT_EQ(rejected->status, 401);
    EXPECT_FALSE(rejected->has_header("Set-Cookie"));

    json with_code = creds;
    // Sent as the string it was received as; a number would lose a leading zero.
    with_code["totp_code"] = code->body;
    auto accepted = login(with_code);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    EXPECT_NE(accepted->get_header_value("Set-Cookie").find("travalto_session="),
              std::string::npos);
}

// Fetches the manifest and the installer as an updater would, then lets the minisign program judge
// them with the public key. Each case turns on at most one download switch, so a changed verdict
// can be traced to it. The legacy form passes because minisign still verifies signatures made
// without prehashing.
TEST_F(DemoServerSmoke, ReleaseSignatureVerifiesWithMinisignOnlyForTheGenuineVariant) {
    const struct {
        const char* name;
        json download_switches;
        bool verifies;
    } cases[] = {
        {"default", json::object(), true},
        {"legacy Ed signature", {{"legacy_signature", true}}, true},
        {"tampered installer", {{"tamper", true}}, false},
        {"other key", {{"sign_with_other_key", true}}, false},
        {"tampered trusted comment", {{"tamper_trusted_comment", true}}, false},
    };
    const std::string installer = read_all(DEMO_INSTALLER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per case, so the switch of the previous case has to be
        // cleared here.
        control("/__control/reset");
        set({{"download", c.download_switches}});
        auto check = client()->Get("/updates/check.php?target=windows&arch=x86_64&version=0.1.22",
                                   {{"Accept", "application/json"}});
        ASSERT_TRUE(check);
        ASSERT_EQ(check->status, 200);
        const json manifest = json::parse(check->body);
        EXPECT_EQ(manifest["version"], TRAVALTO_NEXT_VERSION);
        // The key joins the target and arch sent in the query with a hyphen.
        const json& entry = manifest["platforms"]["windows-x86_64"];
        const std::string url = entry["url"];
        const std::string expected_url = "https://127.0.0.1:" + std::to_string(port_) +
                                         "/updates/download/Travalto_Update_v" TRAVALTO_NEXT_VERSION
                                         ".exe";
        EXPECT_EQ(url, expected_url);

        // The client is already tied to host and port, so only the path is passed: everything from
        // "/updates/" on.
        auto download = client()->Get(url.substr(url.find("/updates/")));
        ASSERT_TRUE(download);
        ASSERT_EQ(download->status, 200);
        EXPECT_EQ(download->get_header_value("Content-Type"), "application/octet-stream");
        // Holds for the tampered installer too: its size gives nothing away, and only the
        // signature check can tell it from the genuine one.
        EXPECT_EQ(download->body.size(), installer.size());

        const fs::path file = work_ / "Travalto_Update_v" TRAVALTO_NEXT_VERSION ".exe";
        const fs::path sig = work_ / "Travalto_Update_v" TRAVALTO_NEXT_VERSION ".exe.minisig";
        write_all(file, download->body);
        // The manifest carries the whole .minisig file as base64, so the decoded text is written
        // unchanged. Both files are overwritten in each case.
        write_all(sig, base64_decode(entry["signature"]));
        const auto verified = run_program(
            {"minisign", "-V", "-p", PUBLIC_KEY, "-m", file.string(), "-x", sig.string()});
        // The two cases that must verify also show that the tool and the public key work, so the
        // three expected failures are not just a broken setup. The error is read only when there
        // is one.
        EXPECT_EQ(verified.ok(), c.verifies) << (verified.ok() ? "" : verified.error());
    }

    // A client that already has the offered version gets 204 without a body, which means there is
    // no update.
    auto current = client()->Get(
        "/updates/check.php?target=windows&arch=x86_64&version=" TRAVALTO_NEXT_VERSION);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->status, 204);
    EXPECT_TRUE(current->body.empty());
}

// A second server on its port fails to bind, instead of taking a share of its connections.
TEST_F(DemoServerSmoke, ASecondServerOnItsPortFailsToBind) {
    const fs::path certs = fs::path(TEST_CERTS_DIR) / "certs";
    ServerOptions options;
    options.port = port_;
    options.cert = (certs / "cert.pem").string();
    options.key = (certs / "key.pem").string();
    // The second signer gets its own directory, so it does not touch the state of the running
    // server.
    fs::create_directories(work_ / "second-state");
    auto signer = ReleaseSigner::create(DEMO_INSTALLER, SIGNING_KEY, work_ / "second-state");
    ASSERT_TRUE(signer) << signer.error();
    // This server lives in the test process and is given a valid certificate and key, which leaves
    // the occupied port as the reason for bind to fail.
    DemoServer second(std::move(options), std::move(signer).value());
    const auto bound = second.bind();
    ASSERT_FALSE(bound);
    // The exact text is compared, so a failure for another reason does not pass as the expected
    // one.
    EXPECT_EQ(bound.error(), "cannot bind 127.0.0.1:" + std::to_string(port_));
}

} // namespace
} // namespace travalto
