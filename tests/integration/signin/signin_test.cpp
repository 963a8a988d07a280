// The program against the local CRM server: sign in as a user does, land in
// the CRM application, and come back signed in on the next start.
#include "support/demo_server.h"
#include "support/devtools_probe.h"
#include "support/sign_in_keys.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace travalto {
namespace {

// Both the text typed at sign-in and the bytes the last test looks for on disk. It is a QByteArray
// because that search compares raw file contents. The text is plain ASCII, so fromLatin1() types
// exactly these bytes.
const QByteArray password = "travalto-demo";

// All tests share one server, reset before each of them. googletest builds a new fixture object
// per test, so the probe and the process object start fresh every time.
class SignIn : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new test::DemoServer();
        const std::string error = server->start();
        ASSERT_TRUE(error.empty()) << error;
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { server->reset(); }
    void TearDown() override { stop_program(); }

    void start_program() {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TRAVALTO_TEST_SERVER_ORIGIN"),
                           QString::fromStdString(server->origin()));
        // Must come before setProcessEnvironment(), which takes a copy: what is added to the
        // environment later does not reach the program.
        page.add_to(environment);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TEST_HOST), {});
        ASSERT_TRUE(program.waitForStarted());
    }
    // Asks for a normal close through the window manager and kills only after ten seconds without
    // an exit. A second call returns at once, so TearDown() may follow a test that has already
    // stopped the program.
    void stop_program() {
        if (program.state() == QProcess::NotRunning) {
            return;
        }
        test::run_tool(QStringLiteral("wmctrl"),
                       {QStringLiteral("-c"), QStringLiteral("Travalto")});
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
        }
    }

    static std::vector<nlohmann::json> seen(const std::string& method, const std::string& path) {
        return server->requests_to(method, path);
    }
    static bool crm_page_loaded_with_session() { return server->crm_loaded_with_session(); }
    static inline test::DemoServer* server = nullptr;
    test::DevToolsProbe page;
    QProcess program;
};

TEST_F(SignIn, SignsInHandsOverToTheCrmAndKeepsTheSessionForTheNextStart) {
    start_program();
    ASSERT_TRUE(test::type_credentials(page, QStringLiteral("  demo@travalto.fr "),
                                       QString::fromLatin1(password)));

    ASSERT_TRUE(test::wait_until(crm_page_loaded_with_session, std::chrono::seconds(30)));
    const auto logins = seen("POST", "/travalto/api.php");
    // The spaces typed around the address must not cost a second attempt: one POST is the whole
    // sign-in.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["query"], "action=login");
    EXPECT_EQ(logins[0]["headers"].value("origin", ""), "travalto://app");
    stop_program();
    EXPECT_EQ(program.exitCode(), 0);

    // Second start: the stored cookie skips the sign-in views. The server keeps its sessions.
    server->clear_requests();
    // Reuses the same QProcess, which works because stop_program() returned only after the first
    // run had ended.
    start_program();
    ASSERT_TRUE(test::wait_until(crm_page_loaded_with_session, std::chrono::seconds(30)));
    EXPECT_TRUE(seen("POST", "/travalto/api.php").empty());
}

TEST_F(SignIn, SignsInWithTheSecondFactor) {
    start_program();
    ASSERT_TRUE(test::type_credentials(page, QStringLiteral("2fa@travalto.fr"),
                                       QString::fromLatin1(password)));
    // The code is time-based, so it is asked for only when it is about to be typed.
    ASSERT_TRUE(test::type_code(page, QString::fromStdString(server->totp())));
    ASSERT_TRUE(test::wait_until(crm_page_loaded_with_session, std::chrono::seconds(30)));
    // One request more than the plain sign-in needs.
    EXPECT_EQ(seen("POST", "/travalto/api.php").size(), 2u);
}

TEST_F(SignIn, NoLogLineOrStoredFileHoldsThePassword) {
    // A sign-in of its own, so that the profile, cookies and log are on disk.
    start_program();
    ASSERT_TRUE(test::type_credentials(page, QStringLiteral("demo@travalto.fr"),
                                       QString::fromLatin1(password)));
    ASSERT_TRUE(test::wait_until(crm_page_loaded_with_session, std::chrono::seconds(30)));
    stop_program();
    // Hidden is needed to enter dot directories as well as to list dot files.
    QDirIterator files(QString::fromLocal8Bit(qgetenv("HOME")), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    int checked = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        // Files above 64 MiB (67,108,864 bytes) and files that cannot be opened are skipped and
        // not counted as checked.
        if (file.size() > 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        ++checked;
        EXPECT_FALSE(file.readAll().contains(password)) << file.fileName().toStdString();
    }
    // At least six files must have been read, or the search would also pass on an almost empty
    // directory.
    EXPECT_GT(checked, 5);
}

} // namespace
} // namespace travalto
