// Where the program's windows may go, as a page with hostile script in it tries: the real shell,
// real windows, the CRM server double, the same server reached as localhost (another origin) and
// a recording stand-in for each of the system's handlers.
#include "app/program_commands.h"
#include "shell/access.h"
#include "shell/user_acts.h"
#include "shell/web_engine_plugin.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/demo_server.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QDesktopServices>
#include <gtest/gtest.h>

namespace travalto {
namespace {

using test::shell;
using test::web_host;

test::DemoServer* crm_server = nullptr;
// Moves only when a test says so: a click stays recent until then.
test::ManualClock* test_clock = nullptr;

QString crm_page() {
    return QString::fromStdString(crm_server->origin()) + QStringLiteral("/travalto/");
}

QString foreign_origin() {
    return QStringLiteral("https://localhost:%1").arg(crm_server->port());
}

// Every address handed to the system, whatever its scheme.
class SystemHandlers : public QObject {
    Q_OBJECT
public:
    SystemHandlers() {
        for (const QString& scheme : schemes) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    ~SystemHandlers() override {
        for (const QString& scheme : schemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    const QStringList schemes = {
        QStringLiteral("https"),       QStringLiteral("http"),      QStringLiteral("mailto"),
        QStringLiteral("tel"),         QStringLiteral("smb"),       QStringLiteral("file"),
        QStringLiteral("ms-settings"), QStringLiteral("search-ms"), QStringLiteral("ms-msdt")};
};

// A window on the CRM page, made with `spec` the first time.
WebWindow& window_on_crm(const WindowSpec& spec) {
    WebWindow* window = web_host().window(spec.label);
    if (!window) {
        auto created = web_host().create_window(spec);
        EXPECT_TRUE(created) << created.error();
        window = *created;
    }
    if (window->page()->url() != QUrl(crm_page())) {
        window->page()->load(QUrl(crm_page()));
    }
    EXPECT_TRUE(test::wait_until([&] { return window->page()->url() == QUrl(crm_page()); }));
    EXPECT_TRUE(test::wait_loaded(window->page()));
    return *window;
}

WebWindow& main_window() {
    return window_on_crm(main_window_spec(shell().config()));
}

WindowSpec call_window_spec() {
    WindowSpec spec;
    spec.label = QStringLiteral("call-mini");
    spec.title = QStringLiteral("Appel en cours");
    spec.url = QUrl(crm_page());
    spec.inner_size = QSize(320, 440);
    spec.position = QPointF(40, 40);
    spec.decorations = false;
    spec.always_on_top = true;
    spec.origins = {crm_origin(shell())};
    return spec;
}

// Covers the page with `html` (the attacker's, through a flaw of the CRM), then clicks its middle
// as the user does.
void click_through(WebWindow& window, const QString& html) {
    window.page()->runJavaScript(
        QStringLiteral("document.body.innerHTML = %1;")
            .arg(QString::fromStdString(nlohmann::json(html.toStdString()).dump())));
    ASSERT_TRUE(test::wait_until([&] {
        return test::script_value(window.page(), QStringLiteral("!!document.getElementById('x')"))
            .value_or(false)
            .toBool();
    }));
    window.reveal();
    ASSERT_TRUE(test::wait_until([&] { return window.isActiveWindow(); }));
    ASSERT_TRUE(test::window_manager_sync());
    test::x11_click(window.mapToGlobal(window.rect().center()), QStringLiteral("1"), window);
}

bool logged(const QString& line) {
    return test::wait_until([&] { return test::LogCapture::lines().contains(line); });
}

const char* cover = "position:fixed;inset:0;display:block;width:100%;height:100%;border:0";

struct Attack {
    const char* name;
    QString html; // the element with id x covers the page and is clicked
    QString refused;
};

TEST(Navigation, NothingTheCrmPageClicksReachesASystemHandlerOrAnotherSite) {
    const QString style = QString::fromLatin1(cover);
    const Attack attacks[] = {
        {"same-window link to a share",
         QStringLiteral("<a id=x style='%1' href='smb://127.0.0.1/partage'>devis</a>").arg(style),
         QStringLiteral("smb://127.0.0.1")},
        {"script after a click",
         QStringLiteral("<button id=x style='%1' onclick=\"location.href='ms-settings:privacy'\">"
                        "ok</button>")
             .arg(style),
         QStringLiteral("ms-settings:")},
        {"link at the top from a frame of another origin",
         QStringLiteral("<iframe id=x style='%1' srcdoc=\"<base target=_top><a "
                        "style='position:fixed;inset:0' href='search-ms:query=facture&amp;crumb="
                        "location:\\\\\\\\127.0.0.1@SSL@9445\\\\DavWWWRoot'>facture</a>\" "
                        "sandbox='allow-top-navigation allow-scripts'></iframe>")
             .arg(style),
         QStringLiteral("search-ms:")},
        {"troubleshooter from a timer after the click",
         QStringLiteral("<button id=x style='%1' onclick=\"setTimeout(() => location.href = "
                        "'ms-msdt:/id PCWDiagnostic', 50)\">ok</button>")
             .arg(style),
         QStringLiteral("ms-msdt:")},
        {"form to another site",
         QStringLiteral("<form method=post action='%2/travalto/api.php'><button id=x "
                        "style='%1'>envoyer</button></form>")
             .arg(style, foreign_origin()),
         foreign_origin()},
    };
    SystemHandlers handlers;
    WebWindow& window = main_window();
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.name);
        test::LogCapture::clear();
        click_through(window, attack.html);
        EXPECT_TRUE(logged(QStringLiteral("WARN Navigation refusée : ") + attack.refused))
            << test::LogCapture::lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(handlers.urls.isEmpty()) << handlers.urls.value(0).toString().toStdString();
        EXPECT_EQ(window.page()->url(), QUrl(crm_page()));
        handlers.urls.clear();
        window_on_crm(main_window_spec(shell().config()));
    }
}

TEST(Navigation, ScriptSendsNoWindowToAnotherSite) {
    SystemHandlers handlers;
    // Long after the user's last click.
    test_clock->advance(user_activation_period);
    for (const WindowSpec& spec : {main_window_spec(shell().config()), call_window_spec()}) {
        SCOPED_TRACE(spec.label.toStdString());
        WebWindow& window = window_on_crm(spec);
        test::LogCapture::clear();
        window.page()->runJavaScript(
            QStringLiteral("location.href = '%1/travalto/?mdp=1';").arg(foreign_origin()));
        EXPECT_TRUE(logged(QStringLiteral("WARN Navigation refusée : ") + foreign_origin()))
            << test::LogCapture::lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(window.page()->url(), QUrl(crm_page()));
        EXPECT_TRUE(handlers.urls.isEmpty()) << handlers.urls.value(0).toString().toStdString();
        handlers.urls.clear();
    }
    web_host().window(QStringLiteral("call-mini"))->close();
}

TEST(Navigation, AClickedLinkElsewhereOpensWithTheSystemAndTheWindowStays) {
    SystemHandlers handlers;
    WebWindow& window = main_window();
    const QString style = QString::fromLatin1(cover);
    const QString targets[] = {foreign_origin() + QStringLiteral("/devis?id=7"),
                               QStringLiteral("mailto:contact@travalto.fr"),
                               QStringLiteral("tel:+33100000000")};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        test::LogCapture::clear();
        click_through(window,
                      QStringLiteral("<a id=x style='%1' href='%2'>lien</a>").arg(style, target));
        ASSERT_TRUE(test::wait_until([&] { return !handlers.urls.isEmpty(); }));
        EXPECT_EQ(handlers.urls, QList<QUrl>{QUrl(target)});
        EXPECT_TRUE(
            logged(QStringLiteral("INFO Lien ouvert avec l'application par défaut : ") + target));
        EXPECT_EQ(window.page()->url(), QUrl(crm_page()));
        handlers.urls.clear();
    }
}

TEST(Navigation, NoServerRedirectLeadsToTheProgramsOwnPages) {
    WebWindow& window = main_window();
    const QString sign_in = WebHost::local_origin() + QStringLiteral("/index.html");
    crm_server->set({{"me", {{"redirect_to", sign_in.toStdString()}, {"redirect_count", -1}}}});
    test::LogCapture::clear();
    window.page()->load(
        QUrl(QString::fromStdString(crm_server->origin()) + "/travalto/api.php?action=me"));
    EXPECT_TRUE(logged(QStringLiteral("WARN Navigation refusée : travalto://app")))
        << test::LogCapture::lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(window.page()->url(), QUrl(sign_in));
    crm_server->reset();
}

TEST(Navigation, TheCrmMovesWithinItselfAndBackToTheSignInPage) {
    WebWindow& window = main_window();
    const QUrl other(crm_page() + QStringLiteral("?reset=1"));
    window.page()->runJavaScript(QStringLiteral("location.href = '%1';").arg(other.toString()));
    EXPECT_TRUE(test::wait_until([&] { return window.page()->url() == other; }));
    const QUrl sign_in(WebHost::local_origin() + QStringLiteral("/index.html"));
    window.page()->load(sign_in);
    EXPECT_TRUE(test::wait_until([&] { return window.page()->url() == sign_in; }));
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    return travalto::test::with_crm_server([&](travalto::test::DemoServer& server) {
        travalto::crm_server = &server;
        travalto::test::ShellTestSetup setup = travalto::test::crm_shell_setup(server);
        setup.commands = travalto::program_commands();
        travalto::test_clock = &travalto::test::use_manual_clock(setup);
        return travalto::test::run_shell_tests(argc, argv, std::move(setup));
    });
}

#include "navigation_test.moc"
