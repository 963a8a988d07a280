// The main window when the CRM's server cannot be reached, on a clock the tests move: the
// program's own French page in place of the CRM, new tries further and further apart that bring
// the CRM back by themselves once the server answers, a button that tries at once and cannot be
// led elsewhere; and after a wake from sleep, a main page that no longer answers is reloaded.
#include "core/shell.h"
#include "shell/web_window.h"
#include "support/demo_server.h"
#include "support/log_capture.h"
#include "support/logind_double.h"
#include "support/manual_clock.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/wait.h"

#include <QUrlQuery>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace travalto {
namespace {

using namespace std::chrono_literals;
using test::shell;

test::DemoServer* server = nullptr;
test::ManualClock* manual_clock = nullptr;

QWebEnginePage* main_page() {
    auto* window = qobject_cast<WebWindow*>(shell().window(QStringLiteral("main")));
    return window ? window->page() : nullptr;
}

QUrl crm_url(const QString& path_and_query = QStringLiteral("/travalto/")) {
    return QUrl(QString::fromStdString(server->origin()) + path_and_query);
}

QString page_text(const QString& expression) {
    return test::script_value(main_page(), expression).value_or(QVariant()).toString();
}

bool shows(const QUrl& url) {
    return main_page()->url() == url && test::wait_loaded(main_page());
}

bool shows_outage_page() {
    return main_page()->url().path() == QLatin1String("/hors-connexion.html") &&
           page_text(QStringLiteral("document.readyState")) == QLatin1String("complete");
}

constexpr std::chrono::seconds failed_load_patience(90);

qsizetype logged(const QString& line) {
    return test::LogCapture::lines().count(line);
}

std::size_t crm_requests() {
    return server->requests_to("GET", "/travalto/").size();
}

// Each test starts on the CRM page of an answering server, with every wait of an earlier test
// run out.
class CrmOutage : public ::testing::Test {
protected:
    void SetUp() override {
        manual_clock->advance(10min);
        server->reset();
        main_page()->load(crm_url());
        ASSERT_TRUE(test::wait_until([] { return shows(crm_url()); }));
        server->clear_requests();
        test::LogCapture::clear();
    }

    // No wait left suspended once the program ends.
    void TearDown() override { manual_clock->advance(10min); }

    // The CRM asks for `url` while the server is away: the outage page shows. The engine
    // commits the failed load's error page in a page process of its own first, which a starved
    // processor can start more than 20 s late.
    void fail_to_load(const QUrl& url, const QString& error) {
        main_page()->load(url);
        ASSERT_TRUE(test::wait_until(
            [&] {
                return logged(QStringLiteral(
                                  "WARN CRM injoignable (%1) : page hors connexion affichée")
                                  .arg(error)) == 1;
            },
            failed_load_patience))
            << test::LogCapture::lines().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(test::wait_until(shows_outage_page, failed_load_patience));
    }

    // Runs out the waits until the try after `delay`, which fails.
    static void run_out(std::chrono::milliseconds delay) {
        ASSERT_TRUE(manual_clock->wait_for_sleeper(delay)) << delay.count();
        manual_clock->advance(delay);
    }
};

struct Absence {
    const char* name;
    std::function<void()> go;
    std::function<void()> come_back;
    QString error;
    QString reason;
    // Whether the server still sees the tries it does not answer.
    bool counts_tries;
};

TEST_F(CrmOutage, TheOutagePageSpeaksFrenchAndTheCrmComesBackByItself) {
    const int port = server->port();
    const Absence absences[] = {
        {"stopped", [] { server->stop(); }, [port] { ASSERT_EQ(server->start(port), ""); },
         QStringLiteral("net::ERR_CONNECTION_REFUSED"),
         QStringLiteral("Le serveur refuse la connexion."), false},
        {"unanswered",
         [] {
             server->set({{"crm", {{"drop_connection", true}}}});
         },
         [] {
             server->set({{"crm", {{"drop_connection", false}}}});
         },
         QStringLiteral("net::ERR_EMPTY_RESPONSE"), QStringLiteral("Le serveur ne répond pas."),
         true},
    };
    for (const Absence& absence : absences) {
        SCOPED_TRACE(absence.name);
        SetUp();
        absence.go();
        const QUrl folder = crm_url(QStringLiteral("/travalto/?dossier=42"));
        fail_to_load(folder, absence.error);

        EXPECT_EQ(page_text(QStringLiteral("document.getElementById('title').innerText")),
                  QStringLiteral("Travalto ne parvient pas à joindre le serveur"));
        EXPECT_EQ(page_text(QStringLiteral("document.getElementById('reason').innerText")),
                  absence.reason);
        EXPECT_EQ(page_text(QStringLiteral("document.getElementById('auto').innerText")),
                  QStringLiteral("Travalto réessaie tout seul et revient au CRM dès que le "
                                 "serveur répond."));
        EXPECT_EQ(page_text(QStringLiteral("document.getElementById('retry').innerText")),
                  QStringLiteral("Réessayer"));
        const QString all = page_text(QStringLiteral("document.body.innerText"));
        EXPECT_FALSE(all.contains(QLatin1String("ERR_")) || all.contains(QLatin1String("site")))
            << all.toStdString();

        // Longer than the sign-in page's own tries, the outage page stays and the server is
        // asked a few times a minute at most.
        if (absence.counts_tries) {
            server->clear_requests();
        }
        for (const auto delay : {5s, 10s, 20s, 40s}) {
            run_out(delay);
        }
        ASSERT_TRUE(manual_clock->wait_for_sleeper(60s));
        EXPECT_TRUE(shows_outage_page());
        if (absence.counts_tries) {
            // Four tries in 75 s, each one request that Qt's client sends again, up to three
            // times, when the server closes the connection unanswered; nothing in between.
            EXPECT_LE(crm_requests(), std::size_t{16});
            EXPECT_GE(crm_requests(), std::size_t{4});
        }

        absence.come_back();
        manual_clock->advance(60s);
        EXPECT_TRUE(test::wait_until([&] { return shows(folder); }));
        EXPECT_EQ(logged(QStringLiteral("INFO CRM de nouveau joignable : retour à %1")
                             .arg(folder.toString())),
                  1);
        EXPECT_EQ(logged(QStringLiteral("WARN CRM injoignable (%1) : page hors connexion affichée")
                             .arg(absence.error)),
                  1);
    }
}

TEST_F(CrmOutage, TheButtonTriesAtOnceAndOnlyTheAddressThatFailed) {
    server->set({{"crm", {{"drop_connection", true}}}});
    const QUrl folder = crm_url(QStringLiteral("/travalto/?dossier=7"));
    fail_to_load(folder, QStringLiteral("net::ERR_EMPTY_RESPONSE"));
    server->clear_requests();

    // At once, with no time gone by: the server sees the try.
    page_text(QStringLiteral("document.getElementById('retry').click()"));
    ASSERT_TRUE(test::wait_until([] { return crm_requests() == 1; }));
    // That try has failed: the next waits twice as long.
    ASSERT_TRUE(manual_clock->wait_for_sleeper(10s));
    ASSERT_TRUE(test::wait_until(shows_outage_page));

    // The page's address naming another one leads nowhere else.
    server->set({{"crm", {{"drop_connection", false}}}});
    QUrl led = main_page()->url();
    QUrlQuery query(led);
    query.addQueryItem(QStringLiteral("reessayer"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("adresse"),
                       crm_url(QStringLiteral("/inscription/")).toString());
    led.setQuery(query);
    page_text(
        QStringLiteral("location.assign(%1)")
            .arg(QStringLiteral("'") + led.toString(QUrl::FullyEncoded) + QStringLiteral("'")));
    EXPECT_TRUE(test::wait_until([&] { return shows(folder); }));
    EXPECT_TRUE(server->requests_to("GET", "/inscription/").empty());
}

TEST_F(CrmOutage, ACrmPageCannotOpenTheOutagePageToTryAgain) {
    page_text(QStringLiteral("location.href = 'travalto://app/hors-connexion.html?cause=refus&"
                             "reessayer=1'"));
    // The engine's refusal takes the window back to the sign-in page, where nothing is tried.
    EXPECT_TRUE(test::wait_until([] {
        return test::LogCapture::lines().contains(
            QStringLiteral("WARN Adresse travalto://app/hors-connexion.html?cause=refus&"
                           "reessayer=1 refusée pour l'origine %1")
                .arg(QString::fromStdString(server->origin())));
    })) << test::LogCapture::lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        test::wait_until([] { return shows(QUrl(QStringLiteral("travalto://app/index.html"))); }));
    EXPECT_EQ(crm_requests(), std::size_t{0});
}

class WakeFromSleep : public CrmOutage {};

TEST_F(WakeFromSleep, AMainPageThatNoLongerAnswersIsReloadedAndAHealthyOneLeftAlone) {
    test::LogindDouble logind;
    ASSERT_TRUE(logind.ready());
    page_text(QStringLiteral("window.__before_sleep = 'là'"));
    const QString reloaded =
        QStringLiteral("WARN Reprise après veille : la page principale ne répond pas, "
                       "rechargement");

    logind.sleep_and_wake();
    ASSERT_TRUE(manual_clock->wait_for_sleeper(5s));
    // Its answer came before this one's.
    ASSERT_EQ(page_text(QStringLiteral("window.__before_sleep")), QStringLiteral("là"));
    manual_clock->advance(5s);
    EXPECT_EQ(logged(reloaded), 0);
    EXPECT_EQ(page_text(QStringLiteral("window.__before_sleep")), QStringLiteral("là"));

    // The page's script thread never comes back.
    main_page()->runJavaScript(QStringLiteral("setTimeout(() => { for (;;) {} }, 0)"));
    server->clear_requests();
    logind.sleep_and_wake();
    ASSERT_TRUE(manual_clock->wait_for_sleeper(5s));
    manual_clock->advance(5s);
    EXPECT_EQ(logged(reloaded), 1);
    EXPECT_TRUE(test::wait_until([] { return crm_requests() == 1; }));
    EXPECT_TRUE(test::wait_until([] {
        return test::script_value(main_page(),
                                  QStringLiteral("window.__before_sleep === undefined"))
            .value_or(false)
            .toBool();
    }));
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    // The program hears logind's double on the session bus.
    qputenv("TRAVALTO_LOGIND_BUS", "session");
    return travalto::test::with_crm_server([&](travalto::test::DemoServer& server) {
        travalto::server = &server;
        travalto::test::ShellTestSetup setup = travalto::test::crm_shell_setup(server);
        travalto::manual_clock = &travalto::test::use_manual_clock(setup);
        return travalto::test::run_shell_tests(argc, argv, std::move(setup));
    });
}
