// The program's own pages (travalto://app) as other pages and the engine see them: who may read
// them, what a document there that the assets did not serve may call, where the main window goes
// when a local address fails, and what a page of another site can send to the shell. Real windows,
// the server double as the CRM (and, as localhost, as another site), a second site of its own.
#include "app/program_commands.h"
#include "page_ops/opener_operations.h"
#include "page_ops/page_operations.h"
#include "shell/access.h"
#include "shell/bridge.h"
#include "shell/web_host.h"
#include "support/demo_server.h"
#include "support/foreign_site.h"
#include "support/log_capture.h"
#include "support/page_eval.h"
#include "support/process_memory.h"
#include "support/shell_tests.h"
#include "support/versions.h"
#include "support/wait.h"
#include "support/window_page.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace travalto {
namespace {

test::DemoServer* crm_server = nullptr;
test::ForeignSite* site = nullptr;

// A PNG of one pixel: an image the engine shows if it may read it.
const QByteArray pixel = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADU"
                                                "lEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==");

QString local(const QString& path) {
    return WebHost::local_origin() + path;
}

QString crm_page() {
    return QString::fromStdString(crm_server->origin()) + QStringLiteral("/travalto/");
}

// Shows `url` in the window labelled `label`, made on first use: the scheme's and the bridge's
// rules, behind the windows' navigation rule, so the other site may load there too.
QWebEnginePage* show_in(const QString& label, const QString& url) {
    return test::show_in(label, url,
                         {WebHost::local_origin(), crm_origin(test::shell()), site->origin()});
}

QString quoted(const QString& text) {
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump());
}

QString text_of(const test::Settled& settled) {
    return settled.value.toString();
}

std::vector<QString> messages(const std::vector<test::LogRecord>& records) {
    std::vector<QString> texts;
    for (const test::LogRecord& record : records) {
        texts.push_back(record.message);
    }
    return texts;
}

// The log's records until `message` is among them.
std::vector<test::LogRecord> records_until(const QString& message) {
    std::vector<test::LogRecord> records;
    test::wait_until([&] {
        for (test::LogRecord& record : test::LogCapture::take()) {
            records.push_back(std::move(record));
        }
        return std::any_of(records.begin(), records.end(), [&](const test::LogRecord& record) {
            return record.message == message;
        });
    });
    return records;
}

// What the page could reach of the shell: the globals and Qt's transport.
const QString bridge_seen =
    QStringLiteral("return [typeof window.__TRAVALTO__, typeof window.__TRAVALTO_SHELL__,"
                   " typeof window.qt.webChannelTransport].join(' ');");

TEST(LocalScheme, NoOtherPageReadsTheProgramsPages) {
    QWebEnginePage* crm = show_in(QStringLiteral("main"), crm_page());
    crm_server->set({{"me",
                      {{"redirect_to", local(QStringLiteral("/index.html")).toStdString()},
                       {"redirect_count", -1}}}});
    struct Case {
        const char* what;
        QString script; // answers what the page got
        QString got;
        QString refused_at; // the address the asset handler refused, if the request reached it
    };
    const QString sign_in = quoted(local(QStringLiteral("/index.html")));
    const QString image = quoted(local(QStringLiteral("/pixel.png")));
    const QString status = QStringLiteral(
        ".then(r => r.status === 200 ? 'read' : 'refused ' + r.status, e => e.name);");
    const Case cases[] = {
        // Not CORS-enabled: the engine refuses these before they reach the handler.
        {"XMLHttpRequest",
         QStringLiteral(R"(
            return await new Promise(resolve => {
              const request = new XMLHttpRequest();
              request.onload = () => resolve('read ' + request.status);
              request.onerror = () => resolve('failed');
              request.open('GET', %1);
              request.send();
            });)")
             .arg(sign_in),
         QStringLiteral("failed"),
         {}},
        {"fetch",
         QStringLiteral("return await fetch(%1)%2").arg(sign_in, status),
         QStringLiteral("TypeError"),
         {}},
        {"fetch redirected there by the CRM",
         QStringLiteral("return await fetch('/travalto/api.php?action=me')%1").arg(status),
         QStringLiteral("TypeError"),
         {}},
        // These reach it, which refuses them to the CRM's origin.
        {"fetch redirected there by the CRM, no-cors",
         QStringLiteral("return await fetch('/travalto/api.php?action=me', {mode: 'no-cors'})%1")
             .arg(status),
         QStringLiteral("refused 403"), local(QStringLiteral("/index.html"))},
        {"image",
         QStringLiteral(R"(
            return await new Promise(resolve => {
              const image = new Image();
              image.onload = () => resolve('read ' + image.width);
              image.onerror = () => resolve('failed');
              image.src = %1;
            });)")
             .arg(image),
         QStringLiteral("failed"), local(QStringLiteral("/pixel.png"))},
    };
    const QString crm_origin = QString::fromStdString(crm_server->origin());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture::take();
        EXPECT_EQ(text_of(test::eval_async(crm, c.script)), c.got);
        if (c.refused_at.isEmpty()) {
            continue;
        }
        const QString refusal =
            QStringLiteral("Adresse %1 refusée pour l'origine %2").arg(c.refused_at, crm_origin);
        const std::vector<test::LogRecord> records = records_until(refusal);
        ASSERT_EQ(messages(records), std::vector<QString>{refusal});
        EXPECT_EQ(records.back().type, QtWarningMsg);
    }
    crm_server->set({{"me", nullptr}});

    // The program's own page reads them as before.
    QWebEnginePage* own = show_in(QStringLiteral("main"), local(QStringLiteral("/page.html")));
    EXPECT_EQ(text_of(test::eval_async(own, QStringLiteral(R"(
        return await new Promise(resolve => {
          const image = new Image();
          image.onload = () => resolve('read ' + image.width);
          image.onerror = () => resolve('failed');
          image.src = %1;
        });)")
                                                .arg(image))),
              QStringLiteral("read 1"));
}

// Calls that reach the page's bridge as the page's script sends them, named by a document token.
struct DirectCalls {
    explicit DirectCalls(QWebEnginePage* page)
        : bridge(page->findChild<Bridge*>())
        , answered(bridge, &Bridge::answered) {}

    // `document` names a document of its own: the page's script names each anew.
    void send(const QString& document) {
        bridge->call(document, 1, QStringLiteral("operation"), QStringLiteral("app.name"),
                     QStringLiteral("{}"));
        bridge->call(document, 2, QStringLiteral("command"), QStringLiteral("app_version"),
                     QStringLiteral("{}"));
    }
    // "granted <answer>" or the refusal, by call id. A document's calls are answered only while
    // it is the latest to have called.
    std::map<int, QString> answers() {
        test::wait_until([&] { return answered.size() == 2; });
        std::map<int, QString> by_id;
        for (const QList<QVariant>& answer : answered) {
            by_id[answer.at(1).toInt()] = answer.at(2).toBool()
                                              ? QStringLiteral("granted ") + answer.at(3).toString()
                                              : answer.at(3).toString();
        }
        return by_id;
    }

    Bridge* bridge;
    QSignalSpy answered;
};

// A call window has the page operations, and no return to the sign-in page: the engine's error
// page stays in it.
TEST(LocalDocuments, OnlyADocumentTheAssetsServedIsOfTheLocalOrigin) {
    const QString call_window = QStringLiteral("incoming-call");
    QWebEnginePage* page = show_in(call_window, local(QStringLiteral("/page.html")));
    const QString version = QStringLiteral("granted \"%1\"").arg(test::current_version().c_str());
    struct Case {
        QString url;
        std::map<int, QString> answers;
        QString seen;
    };
    const Case cases[] = {
        {local(QStringLiteral("/page.html")),
         {{1, QStringLiteral("granted \"Travalto\"")}, {2, version}},
         QStringLiteral("object object object")},
        {local(QStringLiteral("/nothing")),
         {{1, QStringLiteral("Operation app.name not allowed from origin null")},
          {2, QStringLiteral("Command app_version not allowed from origin null")}},
         QStringLiteral("undefined undefined undefined")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Calls of a document made while its load is under way, as its first scripts' are, wait
        // for what the load turns out to be; calls made once it has ended are judged at once.
        DirectCalls early(page);
        QSignalSpy started(page, &QWebEnginePage::loadStarted);
        QSignalSpy finished(page, &QWebEnginePage::loadFinished);
        page->load(QUrl(c.url));
        ASSERT_TRUE(test::wait_until([&] { return !started.isEmpty(); }));
        early.send(QStringLiteral("early ") + c.url);
        EXPECT_EQ(early.answers(), c.answers);
        ASSERT_TRUE(test::wait_until([&] { return !finished.isEmpty(); }));
        ASSERT_EQ(page->url().toString(), c.url);

        DirectCalls late(page);
        late.send(QStringLiteral("late ") + c.url);
        EXPECT_EQ(late.answers(), c.answers);
        EXPECT_EQ(text_of(test::eval_async(page, bridge_seen)), c.seen);
    }
}

TEST(PageRecovery, AFailedLocalAddressTakesTheMainWindowBackToTheSignInPage) {
    const QString sign_in = local(QStringLiteral("/index.html"));
    const QString crm_origin = QString::fromStdString(crm_server->origin());
    struct Case {
        const char* what;
        std::function<void(QWebEnginePage*)> go;
        QString logged;
    };
    const Case cases[] = {
        {"an address of no embedded page",
         [](QWebEnginePage* page) { page->load(QUrl(local(QStringLiteral("/nothing")))); },
         QStringLiteral("Page locale travalto://app/nothing indisponible (net::ERR_FILE_NOT_FOUND) "
                        ": retour à la page de connexion")},
        {"the CRM's form sent to the sign-in page",
         [](QWebEnginePage* page) {
             page->runJavaScript(QStringLiteral(R"(
                 const form = document.createElement('form');
                 form.method = 'POST';
                 form.action = 'travalto://app/index.html';
                 document.body.appendChild(form);
                 form.submit();)"));
         },
         QStringLiteral("Page locale travalto://app/index.html indisponible "
                        "(net::ERR_ACCESS_DENIED) : retour à la page de connexion")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWebEnginePage* page = show_in(QStringLiteral("main"), crm_page());
        test::LogCapture::take();
        c.go(page);
        ASSERT_TRUE(test::wait_until([&] {
            return page->url().toString() == sign_in &&
                   test::script_value(page, QStringLiteral("document.title")) ==
                       QVariant(QStringLiteral("connexion"));
        }));
        std::vector<QString> warnings;
        for (const test::LogRecord& record : test::LogCapture::take()) {
            if (record.message.startsWith(QStringLiteral("Page locale"))) {
                warnings.push_back(record.message);
            }
        }
        EXPECT_EQ(warnings, std::vector<QString>{c.logged});
        // The sign-in page it went back to is the program's own, with its operations.
        EXPECT_EQ(
            text_of(test::eval_async(
                page, QStringLiteral("return await window.__TRAVALTO_SHELL__.app.getName();"))),
            QStringLiteral("Travalto"));
    }
}

// Run on its own, without the sign-in page among the assets (see CMakeLists.txt).
TEST(PageRecoveryWithoutSignInPage, TheSignInPageFailingItselfStays) {
    const QString sign_in = local(QStringLiteral("/index.html"));
    QWebEnginePage* page = show_in(QStringLiteral("main"), crm_page());
    std::vector<std::pair<QWebEngineLoadingInfo::LoadStatus, QString>> loads;
    const QMetaObject::Connection watching = QObject::connect(
        page, &QWebEnginePage::loadingChanged, page, [&](const QWebEngineLoadingInfo& info) {
            loads.emplace_back(info.status(), info.url().toString());
        });
    test::LogCapture::take();
    page->load(QUrl(local(QStringLiteral("/nothing"))));
    const auto failed = [&](const QString& url) {
        return std::count(loads.begin(), loads.end(),
                          std::pair{QWebEngineLoadingInfo::LoadFailedStatus, url});
    };
    ASSERT_TRUE(test::wait_until([&] { return failed(sign_in) == 1; }));
    // Another return would have started by the time the page has answered this.
    ASSERT_TRUE(test::script_value(page, QStringLiteral("1")).has_value());
    QCoreApplication::processEvents();
    QObject::disconnect(watching);
    EXPECT_EQ(loads.size(), 4u); // started and failed, twice
    EXPECT_EQ(failed(local(QStringLiteral("/nothing"))), 1);
    EXPECT_EQ(page->url().toString(), sign_in);
    std::vector<QString> warnings;
    for (const test::LogRecord& record : test::LogCapture::take()) {
        warnings.push_back(record.message);
    }
    EXPECT_EQ(warnings, std::vector<QString>{QStringLiteral(
                            "Page locale travalto://app/nothing indisponible "
                            "(net::ERR_FILE_NOT_FOUND) : retour à la page de connexion")});
}

using test::resident_kib;

// In a window that is not one of the program's, so that another site may be shown there at all.
TEST(Channel, APageOfAnotherSiteSendsTheShellNothingAndTheCrmKeepsItsBridge) {
    const QString window = QStringLiteral("notes");
    const QString flood = site->origin() + QStringLiteral("/flood.html");
    const QString version =
        QStringLiteral("return await window.__TRAVALTO__.invoke('app_version');");
    for (const bool by_the_page : {true, false}) {
        SCOPED_TRACE(by_the_page ? "navigated by the page" : "loaded by the program");
        QWebEnginePage* page = show_in(window, crm_page());
        ASSERT_EQ(text_of(test::eval_async(page, version)), test::current_version().c_str());
        const auto go = [&](const QString& url) {
            if (!by_the_page) {
                show_in(window, url);
                return;
            }
            QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
            page->runJavaScript(QStringLiteral("location.href = %1;").arg(quoted(url)));
            ASSERT_TRUE(test::wait_until([&] { return !loaded.isEmpty(); }));
            ASSERT_TRUE(test::wait_loaded(page));
        };

        const qint64 before = resident_kib();
        go(flood);
        ASSERT_EQ(page->url().toString(), flood);
        QVariant seen;
        ASSERT_TRUE(test::wait_until([&] {
            seen = test::script_value(page, QStringLiteral("JSON.stringify(window.__flood)"))
                       .value_or(QVariant());
            return nlohmann::json::parse(seen.toString().toStdString(), nullptr, false)
                .value("done", false);
        }));
        EXPECT_EQ(nlohmann::json::parse(seen.toString().toStdString()),
                  (nlohmann::json{{"transport", "undefined"},
                                  {"bridge", "undefined"},
                                  {"sent", false},
                                  {"done", true}}));
        // A message of 128 MiB that reached the engine's decoder would cost the program several
        // times its size.
        EXPECT_LT(resident_kib() - before, 50 * 1024);

        go(crm_page());
        EXPECT_EQ(text_of(test::eval_async(page, version)), test::current_version().c_str());
    }
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    const bool without_sign_in_page =
        std::find(argv, argv + argc, std::string_view("--without-sign-in-page")) != argv + argc;
    return travalto::test::with_crm_server([&](travalto::test::DemoServer& demo) {
        travalto::crm_server = &demo;

        travalto::test::ShellTestSetup setup;
        setup.context.config = travalto::config_for_origin(demo.origin());
        if (!without_sign_in_page) {
            setup.context.assets.emplace(
                QStringLiteral("/index.html"),
                QByteArray(
                    "<!doctype html><meta charset=utf-8><title>connexion</title><p>connexion"));
        }
        setup.context.assets.emplace(
            QStringLiteral("/page.html"),
            QByteArray(
                "<!doctype html><meta charset=utf-8><title>local</title><body><p>local</p>"));
        setup.context.assets.emplace(QStringLiteral("/pixel.png"), travalto::pixel);
        setup.commands = travalto::program_commands();
        setup.page_operations = travalto::add_opener_operations;

        travalto::test::ForeignSite foreign;
        setup.prepare = [&foreign](travalto::Application&) -> travalto::Result<void> {
            if (const QString failed = foreign.start_trusted(); !failed.isEmpty()) {
                return travalto::fail(failed.toStdString());
            }
            travalto::site = &foreign;
            return {};
        };
        return travalto::test::run_shell_tests(argc, argv, std::move(setup));
    });
}
