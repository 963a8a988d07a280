#include "shell/navigation_rule.h"

#include <gtest/gtest.h>

namespace travalto {
namespace {

using Outcome = NavigationOutcome;

const QStringList main_window_origins = {QStringLiteral("travalto://app"),
                                         QStringLiteral("https://crm.example:8443")};

struct NavigationCase {
    const char* url;
    bool top_level;
    bool clicked;
    Outcome outcome;
};

class JudgeNavigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(JudgeNavigation, KeepsTheWindowOnItsOriginsAndTheSystemToMailAndPhone) {
    const NavigationCase& c = GetParam();
    EXPECT_EQ(judge_navigation({QUrl(QString::fromUtf8(c.url)), c.top_level, c.clicked},
                               main_window_origins),
              c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, JudgeNavigation,
    ::testing::Values(
        // The window's own origins, whatever starts the navigation.
        NavigationCase{"travalto://app/index.html", true, false, Outcome::follow},
        NavigationCase{"https://crm.example:8443/travalto/?x=1", true, false, Outcome::follow},
        NavigationCase{"HTTPS://CRM.example:8443/travalto/", true, true, Outcome::follow},
        NavigationCase{"about:blank", true, false, Outcome::follow},
        // Elsewhere on the web: the browser after a click, nothing without one.
        NavigationCase{"https://crm.example/travalto/", true, false, Outcome::refuse},
        NavigationCase{"http://crm.example:8443/travalto/", true, true, Outcome::open_with_system},
        NavigationCase{"https://autre.example/connexion", true, false, Outcome::refuse},
        NavigationCase{"https://autre.example/connexion", true, true, Outcome::open_with_system},
        NavigationCase{"data:text/html,<p>Session expirée</p>", true, true, Outcome::refuse},
        NavigationCase{"blob:https://crm.example:8443/5d1c", true, true, Outcome::refuse},
        NavigationCase{"about:srcdoc", true, true, Outcome::refuse},
        NavigationCase{"chrome://gpu", true, true, Outcome::refuse},
        // Frames go where they like on the web.
        NavigationCase{"https://autre.example/widget", false, false, Outcome::follow},
        NavigationCase{"data:text/html,<p>cadre</p>", false, false, Outcome::follow},
        // The system's handlers: mail and phone from a click, nothing else ever.
        NavigationCase{"mailto:contact@travalto.fr", true, true, Outcome::open_with_system},
        NavigationCase{"TEL:+33100000000", false, true, Outcome::open_with_system},
        NavigationCase{"mailto:contact@travalto.fr", true, false, Outcome::refuse},
        NavigationCase{"ms-settings:privacy", true, true, Outcome::refuse},
        NavigationCase{"ms-msdt:/id PCWDiagnostic", true, true, Outcome::refuse},
        NavigationCase{"search-ms:query=facture&crumb=location:\\\\127.0.0.1@SSL@9445\\DavWWWRoot",
                       true, true, Outcome::refuse},
        NavigationCase{"smb://127.0.0.1/partage", false, true, Outcome::refuse},
        NavigationCase{"file:///C:/Windows/System32/calc.exe", true, true, Outcome::refuse},
        NavigationCase{"javascript:alert(1)", true, true, Outcome::refuse},
        NavigationCase{"inconnu:quelque-chose", true, true, Outcome::refuse}));

TEST(JudgeNavigation, NoServerSendsAWindowToTheProgramsOwnPages) {
    for (const bool top_level : {true, false}) {
        EXPECT_EQ(judge_navigation({QUrl(QStringLiteral("travalto://app/index.html")), top_level,
                                    false, /*redirected=*/true},
                                   main_window_origins),
                  Outcome::refuse);
    }
    EXPECT_EQ(judge_navigation({QUrl(QStringLiteral("https://crm.example:8443/travalto/")), true,
                                false, /*redirected=*/true},
                               main_window_origins),
              Outcome::follow);
}

TEST(JudgeNavigation, APageNoWindowShowsStaysBlank) {
    EXPECT_EQ(judge_navigation({QUrl(QStringLiteral("about:blank")), true, false}, {}),
              Outcome::follow);
    EXPECT_EQ(
        judge_navigation({QUrl(QStringLiteral("travalto://app/index.html")), true, false}, {}),
        Outcome::refuse);
}

TEST(NavigationTargetText, IsTheOriginOrTheSchemeNeverThePathOrQuery) {
    EXPECT_EQ(navigation_target_text(QUrl(QStringLiteral("https://autre.example:444/a?mdp=x"))),
              QStringLiteral("https://autre.example:444"));
    EXPECT_EQ(navigation_target_text(QUrl(QStringLiteral("ms-settings:privacy?x=1"))),
              QStringLiteral("ms-settings:"));
    EXPECT_EQ(navigation_target_text(QUrl(QStringLiteral("data:text/html,secret"))),
              QStringLiteral("data:"));
}

} // namespace
} // namespace travalto
