// The spare call page against the server double: kept ready while the main window shows the
// CRM, taken by the call windows that the CRM opens through the bridge, made again after use or
// when its page process dies, dropped on the sign-in page, and never in the way of the end.
#include "app/program_commands.h"
#include "calls/spare_call_page.h"
#include "shell/web_engine_plugin.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/demo_server.h"
#include "support/log_capture.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWebEngineHistory>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace travalto {
namespace {

using test::shell;
using test::web_host;

test::DemoServer* server = nullptr;

// The program's own records, "LEVEL text".
QStringList logged() {
    return test::LogCapture::lines();
}

SpareCallPage& spare() {
    return test::spare_call_page();
}

// The main window's page; the main window is made again on the sign-in page if it was closed.
QWebEnginePage* main_page() {
    if (WebWindow* existing = web_host().window(QStringLiteral("main"))) {
        return existing->page();
    }
    auto created = web_host().create_window(main_window_spec(shell().config()));
    EXPECT_TRUE(created) << created.error();
    return (*created)->page();
}

QString crm_address() {
    return QString::fromStdString(server->origin()) + QStringLiteral("/travalto/");
}

bool shows(QWebEnginePage* page, const QString& address) {
    bool finished = false;
    QObject watching;
    QObject::connect(page, &QWebEnginePage::loadFinished, &watching,
                     [&finished] { finished = true; });
    page->load(QUrl(address));
    return test::wait_until([&finished] { return finished; }) && page->url() == QUrl(address);
}

// A web engine page process of this program, still running.
bool renderer_running(qint64 pid) {
    QFile command_line(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    return pid > 0 && command_line.open(QIODevice::ReadOnly) &&
           command_line.readAll().contains("--type=renderer") && status.open(QIODevice::ReadOnly) &&
           !status.readAll().contains("State:\tZ");
}

// The main window on the CRM, with its spare ready.
bool crm_with_spare() {
    if (main_page()->url() != QUrl(crm_address()) && !shows(main_page(), crm_address())) {
        return false;
    }
    return test::wait_until([] { return spare().ready(); });
}

struct CallKind {
    const char* show;
    const char* args;
    const char* label;
    const char* title;
    const char* address; // after the server origin
    const char* close_button;
    QStringList lines;
};

const CallKind incoming{"show_incoming_call",
                        "{roomId: 'salle-42', callerName: 'Zoé Martin'}",
                        "incoming-call",
                        "Appel entrant — Travalto",
                        "/travalto/floating-incoming.html?room=salle-42&name=Zo%C3%A9%20Martin"
                        "&sub=Appel%20vocal%E2%80%A6&avatar=",
                        "btn-close",
                        {QStringLiteral("INFO show_incoming_call : Zoé Martin (salle-42)"),
                         QStringLiteral("INFO   primary_monitor: 1920x1080 @ scale 1"),
                         QStringLiteral("INFO   → position cible : (1584, 16)"),
                         QStringLiteral("INFO   → fenêtre incoming-call créée et affichée")}};
const CallKind mini{
    "show_call_mini",
    "{roomId: 'salle-42', callerName: 'Zoé Martin', startedTsMs: 1765800000000}",
    "call-mini",
    "Appel en cours",
    "/travalto/floating-call.html?room=salle-42&name=Zo%C3%A9%20Martin&started=1765800000000"
    "&me=Vous&avMe=&avPeer=",
    "btn-hangup",
    {QStringLiteral("INFO show_call_mini : Zoé Martin"),
     QStringLiteral("INFO   primary_monitor: 1920x1080 @ scale 1"),
     QStringLiteral("INFO   → position cible : (1574, 814)"),
     QStringLiteral("INFO   → fenêtre call-mini créée et affichée")}};

class SparePage : public ::testing::Test {
protected:
    void SetUp() override { server->reset(); }
    void TearDown() override {
        for (const char* label : {incoming.label, mini.label}) {
            if (WebWindow* window = web_host().window(QLatin1String(label))) {
                window->close();
            }
        }
    }
};

TEST_F(SparePage, NoneOnTheSignInPageOneWithTheCrmThatAsksNothingOfTheServer) {
    ASSERT_TRUE(shows(main_page(), WebHost::local_origin() + QStringLiteral("/index.html")));
    EXPECT_FALSE(spare().ready());
    EXPECT_EQ(spare().renderer_pid(), 0);

    server->reset();
    ASSERT_TRUE(crm_with_spare());
    const qint64 pid = spare().renderer_pid();
    EXPECT_TRUE(renderer_running(pid));
    EXPECT_NE(pid, main_page()->renderProcessPid());
    // The CRM page itself, once; nothing that a spare on the CRM's or a call page's address
    // would have asked for.
    EXPECT_EQ(server->requests_to("/travalto/").size(), 1u);
    for (const nlohmann::json& request : server->requests()) {
        EXPECT_EQ(request.at("path").get<std::string>().find("floating"), std::string::npos)
            << request.dump();
    }
}

// The window takes the spare's running page process, shows its address, logs as ever, and its
// page calls the bridge as that window; then a new spare comes.
TEST_F(SparePage, ACallWindowTakesTheSpareAndTheNextOneFollowsItsLoad) {
    for (const CallKind* kind : {&incoming, &mini}) {
        SCOPED_TRACE(kind->label);
        const QString label = QLatin1String(kind->label);
        ASSERT_TRUE(crm_with_spare());
        const qint64 spare_pid = spare().renderer_pid();

        test::LogCapture::clear();
        const auto answer = test::eval_async(
            main_page(), QStringLiteral("return await window.__TRAVALTO__.invoke('%1', %2);")
                             .arg(QLatin1String(kind->show), QString::fromUtf8(kind->args)));
        ASSERT_TRUE(answer.fulfilled) << answer.value.toString().toStdString();
        EXPECT_TRUE(answer.value.isNull());
        QPointer<WebWindow> window = web_host().window(label);
        ASSERT_FALSE(window.isNull());
        EXPECT_EQ(window->page()->renderProcessPid(), spare_pid);
        EXPECT_EQ(logged(), kind->lines);

        ASSERT_TRUE(test::wait_loaded(window->page()));
        EXPECT_EQ(window->page()->url().toString(QUrl::FullyEncoded),
                  QString::fromStdString(server->origin()) + QLatin1String(kind->address));
        const auto received =
            test::eval_async(window->page(), QStringLiteral("return window.__received.name;"));
        EXPECT_EQ(received.value.toString(), QStringLiteral("Zoé Martin"));
        EXPECT_TRUE(test::wait_until([&] {
            return !test::find_windows(QStringLiteral("^%1$").arg(QString::fromUtf8(kind->title)))
                        .isEmpty();
        }));
        const auto caller = test::eval_async(
            window->page(), QStringLiteral("return await window.__TRAVALTO__.invoke('caller');"));
        EXPECT_EQ(caller.value.toString(), label + QLatin1Char('|') + label);

        ASSERT_TRUE(test::wait_until([] { return spare().ready(); }));
        // Its page has no way back to the blank page it was kept on.
        EXPECT_FALSE(window->page()->history()->canGoBack());
        EXPECT_NE(spare().renderer_pid(), spare_pid);
        EXPECT_TRUE(renderer_running(spare().renderer_pid()));

        // The call page's own button closes its window through the bridge.
        window->page()->runJavaScript(
            QStringLiteral("document.getElementById('%1').click();").arg(kind->close_button));
        EXPECT_TRUE(test::wait_until([&] { return window.isNull(); }));
        EXPECT_EQ(web_host().window(label), nullptr);
    }
}

// A call page whose picture the server holds back stays loading meanwhile: no spare competes
// with it, the next one is made only once it has loaded.
TEST_F(SparePage, TheNextSpareWaitsUntilTheCallPageHasLoaded) {
    ASSERT_TRUE(crm_with_spare());
    server->set({{"me", {{"delay_ms", 1500}}}});
    const QString held_picture =
        QString::fromStdString(server->origin()) + QStringLiteral("/travalto/api.php?action=me");
    bool readied_while_loading = false;
    QObject watching;
    QObject::connect(&spare(), &SpareCallPage::readied, &watching, [&] {
        const WebWindow* window = web_host().window(QLatin1String(incoming.label));
        readied_while_loading = !window || window->page()->isLoading();
    });
    const auto answer = test::eval_async(
        main_page(), QStringLiteral("return await window.__TRAVALTO__.invoke('show_incoming_call', "
                                    "{roomId: 'r', callerName: 'n', avatarUrl: '%1'});")
                         .arg(held_picture));
    ASSERT_TRUE(answer.fulfilled) << answer.value.toString().toStdString();
    EXPECT_TRUE(test::wait_until([] { return spare().ready(); }));
    EXPECT_FALSE(server->requests_to("/travalto/api.php").empty());
    EXPECT_FALSE(readied_while_loading);
    server->set({{"me", nullptr}});
}

TEST_F(SparePage, ASpareWhosePageProcessDiesIsReplaced) {
    ASSERT_TRUE(crm_with_spare());
    const qint64 killed = spare().renderer_pid();
    const qint64 main_pid = main_page()->renderProcessPid();
    test::LogCapture::clear();
    ASSERT_EQ(::kill(static_cast<pid_t>(killed), SIGKILL), 0);
    EXPECT_TRUE(
        test::wait_until([&] { return spare().ready() && spare().renderer_pid() != killed; }));
    EXPECT_TRUE(renderer_running(spare().renderer_pid()));
    EXPECT_EQ(main_page()->renderProcessPid(), main_pid);
    EXPECT_TRUE(logged().isEmpty()) << logged().join('|').toStdString();
}

TEST_F(SparePage, LeavingTheCrmDropsTheSpareAndComingBackMakesAnother) {
    ASSERT_TRUE(crm_with_spare());
    const qint64 dropped = spare().renderer_pid();
    ASSERT_TRUE(shows(main_page(), WebHost::local_origin() + QStringLiteral("/index.html")));
    EXPECT_FALSE(spare().ready());
    EXPECT_EQ(spare().renderer_pid(), 0);
    EXPECT_TRUE(test::wait_until([&] { return !renderer_running(dropped); }));

    // A call window opened meanwhile makes its own page.
    const CommandCaller caller{.window_label = "main", .page_url = "", .name = "", .window = {}};
    (*shell().command_table().find("show_call_mini"))(shell(), caller,
                                                      {{"roomId", "r"}, {"callerName", "n"}});
    WebWindow* window = web_host().window(QLatin1String(mini.label));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(test::wait_loaded(window->page()));
    EXPECT_EQ(spare().renderer_pid(), 0);
    window->close();

    ASSERT_TRUE(crm_with_spare());
    EXPECT_NE(spare().renderer_pid(), dropped);
}

// The main window closed while a call window stays, then made again as a later start does.
TEST_F(SparePage, AMainWindowMadeAgainGetsASpareOnceItShowsTheCrm) {
    ASSERT_TRUE(crm_with_spare());
    const CommandCaller caller{.window_label = "main", .page_url = "", .name = "", .window = {}};
    (*shell().command_table().find("show_call_mini"))(shell(), caller,
                                                      {{"roomId", "r"}, {"callerName", "n"}});
    ASSERT_NE(web_host().window(QLatin1String(mini.label)), nullptr);
    QPointer<WebWindow> first = web_host().window(QStringLiteral("main"));
    first->close();
    EXPECT_FALSE(spare().ready());
    EXPECT_EQ(spare().renderer_pid(), 0);
    ASSERT_TRUE(test::wait_until([&] { return first.isNull(); }));

    ASSERT_TRUE(web_host().create_window(main_window_spec(shell().config())));
    ASSERT_TRUE(crm_with_spare());
    EXPECT_TRUE(renderer_running(spare().renderer_pid()));
}

// Ends the event loop: a CTest entry of its own.
TEST(Lifecycle, ClosingTheLastWindowEndsTheProgramWhileASpareIsReady) {
    ASSERT_TRUE(crm_with_spare());
    WebWindow* main = web_host().window(QStringLiteral("main"));
    QTimer::singleShot(0, main, [main] { main->close(); });
    QTimer::singleShot(30000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(spare().ready());
}

// Answers the label the bridge gave the call and the label of the window it names.
QCoro::Task<CommandAnswer> caller_command(Shell&, CommandCaller caller, nlohmann::json) {
    const auto* web_window = qobject_cast<WebWindow*>(caller.window.data());
    const std::string window = web_window ? web_window->label().toStdString() : "";
    co_return nlohmann::ordered_json(caller.window_label + "|" + window);
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    return travalto::test::with_crm_server([&](travalto::test::DemoServer& server) {
        travalto::server = &server;
        travalto::test::ShellTestSetup setup = travalto::test::crm_shell_setup(server);
        setup.commands = travalto::program_commands();
        setup.commands.add("caller", travalto::caller_command);
        setup.prepare = [](travalto::Application&) -> travalto::Result<void> {
            travalto::test::spare_call_page().keep();
            return {};
        };
        // Every page, the spare's included, must be gone before the web profile.
        setup.after_end = [] {
            bool clean = true;
            for (const QString& warning : travalto::test::LogCapture::warnings()) {
                if (warning.contains(QLatin1String("still not deleted"))) {
                    std::fprintf(stderr, "%s\n", qPrintable(warning));
                    clean = false;
                }
            }
            return clean;
        };
        return travalto::test::run_shell_tests(argc, argv, std::move(setup));
    });
}
