// Who may use what, as pages see it: the real shell with its plug-ins, real
// windows by label, the CRM server double (server origin), the same server
// reached as localhost (a foreign origin) and a second site for sub-frames.
#include "app/program_commands.h"
#include "page_ops/dialog_operations.h"
#include "page_ops/notification_operations.h"
#include "page_ops/opener_operations.h"
#include "page_ops/os_operations.h"
#include "page_ops/page_operations.h"
#include "page_ops/process_operations.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/demo_server.h"
#include "support/foreign_site.h"
#include "support/log_capture.h"
#include "support/modal_dialogs.h"
#include "support/notification_sync.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/toast_recorder.h"
#include "support/versions.h"
#include "support/wait.h"
#include "support/window_page.h"
#include "support/x11_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace travalto {
namespace {

using test::shell;
using test::web_host;

test::DemoServer* crm_server = nullptr;
test::ForeignSite* site = nullptr;

// The relaunched test program only leaves its arguments in this file.
constexpr const char* relaunch_marker_variable = "TRAVALTO_PERMISSIONS_RELAUNCH_MARKER";

enum class Origin { local, server, foreign };

QString origin_text(Origin origin) {
    switch (origin) {
    case Origin::local:
        return WebHost::local_origin();
    case Origin::server:
        return QString::fromStdString(crm_server->origin());
    case Origin::foreign:
        return QStringLiteral("https://localhost:%1").arg(crm_server->port());
    }
    return {};
}

QString page_of(Origin origin) {
    return origin == Origin::local ? WebHost::local_origin() + QStringLiteral("/page.html")
                                   : origin_text(origin) + QStringLiteral("/travalto/");
}

QString quoted(const QString& text) {
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump());
}

// Shows `url` in the window labelled `label`, made on first use. The bridge's own rules, behind
// the windows' navigation rule: every origin of these tests may load there.
QWebEnginePage* show_in(const QString& label, const QString& url) {
    return test::show_in(
        label, url,
        {origin_text(Origin::local), origin_text(Origin::server), origin_text(Origin::foreign)});
}

QString text_of(const test::Settled& settled) {
    return settled.value.toString();
}

// Records of the program and of pages since the last call, as the log sink would get them.
using Record = test::LogRecord;
std::vector<Record> take_records() {
    return test::LogCapture::take();
}

// What app_version answers: the build's version.
QString build_version() {
    return QString::fromStdString(test::current_version());
}

// What a page sees of the bridge where it has none.
const QString no_bridge =
    QStringLiteral("return [typeof window.__TRAVALTO__, typeof window.__TRAVALTO_SHELL__,"
                   " typeof window.qt.webChannelTransport].join(' ');");

// Every operation of the shell's page API, each called once; answers
// "granted" or the rejection text, by operation name.
const char* call_every_operation = R"JS(
  const s = window.__TRAVALTO_SHELL__;
  const calls = {
    'app.name': () => s.app.getName(), 'app.version': () => s.app.getVersion(),
    'app.identifier': () => s.app.getIdentifier(),
    'opener.open': () => s.opener.open('https://example.org/'),
    'dialog.message': () => s.dialog.message('Bonjour'), 'dialog.confirm': () => s.dialog.confirm('Sûr ?'),
    'notification.show': () => s.notification.send('Titre', 'Corps'),
    'notification.is_permission_granted': () => s.notification.isPermissionGranted(),
    'os.eol': () => s.os.eol(), 'os.type': () => s.os.type(), 'os.platform': () => s.os.platform(),
    'os.family': () => s.os.family(), 'os.version': () => s.os.version(), 'os.arch': () => s.os.arch(),
    'os.exe_extension': () => s.os.exeExtension(),
    'process.exit': () => s.process.exit(3), 'process.relaunch': () => s.process.relaunch(),
    'log.write': () => s.log.write('info', 'depuis la page'),
    'window.show': () => s.window.show(), 'window.hide': () => s.window.hide(),
    'window.close': () => s.window.close(), 'window.set_focus': () => s.window.setFocus(),
    'window.minimize': () => s.window.minimize(), 'window.set_size': () => s.window.setSize(300, 200),
    'window.set_position': () => s.window.setPosition(5, 5), 'window.inner_size': () => s.window.innerSize(),
    'window.outer_position': () => s.window.outerPosition()
  };
  const out = {};
  for (const [name, run] of Object.entries(calls)) {
    try { await run(); out[name] = 'granted'; } catch (e) { out[name] = String(e); }
  }
  return JSON.stringify(out);)JS";

TEST(PageAccess, OperationsByWindowAndOriginCommandsByOriginNoBridgeForAnotherOrigin) {
    struct Case {
        const char* label;
        Origin origin;
        bool operations;
        bool commands;
    };
    const Case cases[] = {
        {"main", Origin::local, true, true},
        {"main", Origin::server, false, true},
        {"main", Origin::foreign, false, false},
        {"incoming-call", Origin::local, true, true},
        {"incoming-call", Origin::server, false, true},
        {"incoming-call", Origin::foreign, false, false},
        {"call-mini", Origin::local, true, true},
        {"call-mini", Origin::server, false, true},
        {"call-mini", Origin::foreign, false, false},
        {"notes", Origin::local, false, true},
        {"notes", Origin::server, false, true},
        {"notes", Origin::foreign, false, false},
    };
    for (const Case& c : cases) {
        const QString label = QString::fromLatin1(c.label);
        const QString origin = origin_text(c.origin);
        SCOPED_TRACE(c.label + std::string(" ") + origin.toStdString());
        QWebEnginePage* page = show_in(label, page_of(c.origin));
        take_records();
        if (!c.commands) {
            // Its bridge script took Qt's transport away: nothing it sends reaches the shell.
            EXPECT_EQ(text_of(test::eval_async(page, no_bridge)),
                      QStringLiteral("undefined undefined undefined"));
            EXPECT_TRUE(take_records().empty());
            continue;
        }

        const auto name =
            test::eval_async(page, QStringLiteral("return await window.__TRAVALTO_SHELL__.app"
                                                  ".getName();"));
        const auto version = test::eval_async(
            page, QStringLiteral("return await window.__TRAVALTO__.invoke('app_version');"));

        if (c.operations) {
            EXPECT_TRUE(name.fulfilled);
            EXPECT_EQ(text_of(name), QStringLiteral("Travalto"));
        } else {
            EXPECT_FALSE(name.fulfilled);
            EXPECT_EQ(text_of(name),
                      label == QLatin1String("notes")
                          ? QStringLiteral("Operation app.name not allowed on window notes")
                          : QStringLiteral("Operation app.name not allowed from origin ") + origin);
        }
        EXPECT_TRUE(version.fulfilled);
        EXPECT_EQ(text_of(version), build_version());
        EXPECT_TRUE(take_records().empty());
    }
}

TEST(PageAccess, EveryOperationIsRefusedOutsideTheCapability) {
    // The page API above calls each registered operation exactly once.
    std::vector<std::string> registered = test::page_operations().names();

    struct Case {
        const char* label;
        Origin origin;
        QString refusal; // %1: the operation
    };
    const Case cases[] = {
        {"main", Origin::server,
         QStringLiteral("Operation %1 not allowed from origin ") + origin_text(Origin::server)},
        {"notes", Origin::local, QStringLiteral("Operation %1 not allowed on window notes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QWebEnginePage* page = show_in(QString::fromLatin1(c.label), page_of(c.origin));
        WebWindow* window = web_host().window(QString::fromLatin1(c.label));
        const QSize size_before = window->size();
        take_records();

        const auto answers = test::eval_async(page, QString::fromUtf8(call_every_operation));
        ASSERT_TRUE(answers.fulfilled) << text_of(answers).toStdString();
        const nlohmann::json by_name = nlohmann::json::parse(text_of(answers).toStdString());
        std::vector<std::string> called;
        for (const auto& [operation, answer] : by_name.items()) {
            called.push_back(operation);
            EXPECT_EQ(QString::fromStdString(answer.get<std::string>()),
                      c.refusal.arg(QString::fromStdString(operation)));
        }
        std::sort(called.begin(), called.end());
        EXPECT_EQ(called, registered);

        // Nothing happened: the window is as it was, no dialog, no record. Whatever the calls
        // set off has reached Qt and the window manager by now.
        ASSERT_TRUE(test::window_manager_sync());
        ASSERT_EQ(web_host().window(QString::fromLatin1(c.label)), window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
        EXPECT_EQ(window->size(), size_before);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(qobject_cast<QMessageBox*>(widget) && widget->isVisible());
        }
        EXPECT_TRUE(take_records().empty());
    }
}

// Adds an iframe showing `source` to the page and returns what the probe in it reported.
nlohmann::json probe_frame(QWebEnginePage* page, const QString& attribute, const QString& source) {
    const auto report = test::eval_async(page, QStringLiteral(R"(
        const frame = document.createElement('iframe');
        frame.allow = 'camera; microphone';
        const reported = new Promise(resolve => {
          window.addEventListener('message', function listener(event) {
            if (event.source === frame.contentWindow && event.data && event.data.probe) {
              window.removeEventListener('message', listener);
              resolve(event.data.probe);
            }
          });
        });
        frame[%1] = %2;
        document.body.appendChild(frame);
        const probe = await reported;
        frame.remove();
        return JSON.stringify(probe);)")
                                                   .arg(quoted(attribute), quoted(source)));
    EXPECT_TRUE(report.fulfilled) << text_of(report).toStdString();
    return nlohmann::json::parse(text_of(report).toStdString(), nullptr, false);
}

TEST(PageAccess, CrossOriginSubFramesReachNoBridge) {
    const QString probe = test::ForeignSite::probe_html();
    const QString probe_data_url =
        QStringLiteral("data:text/html;base64,") + QString::fromLatin1(probe.toUtf8().toBase64());
    const nlohmann::json unreachable = {{"qt", "undefined"},
                                        {"bridge", "undefined"},
                                        {"shell", "undefined"},
                                        {"parent", "blocked"},
                                        {"top", "blocked"}};
    const std::pair<const char*, Origin> parents[] = {
        {"main", Origin::local}, {"main", Origin::server}, {"incoming-call", Origin::server}};
    for (const auto& [label, origin] : parents) {
        SCOPED_TRACE(label + std::string(" ") + origin_text(origin).toStdString());
        QWebEnginePage* page = show_in(QString::fromLatin1(label), page_of(origin));

        for (const QString& source :
             {site->origin() + QStringLiteral("/probe.html"), probe_data_url}) {
            nlohmann::json report = probe_frame(page, QStringLiteral("src"), source);
            SCOPED_TRACE(report.dump());
            EXPECT_NE(report.value("origin", ""), origin_text(origin).toStdString());
            report.erase("origin");
            EXPECT_EQ(report, unreachable);
        }

        // The probe does see its parent's bridges when it is allowed to: same origin.
        nlohmann::json same = probe_frame(page, QStringLiteral("srcdoc"), probe);
        EXPECT_EQ(same.value("parent", ""), "object/object") << same.dump();
        EXPECT_EQ(same.value("top", ""), "object") << same.dump();
        EXPECT_EQ(same.value("qt", ""), "undefined") << same.dump();
    }
}

// Shows `url` in the main window's page, navigated by the page itself or loaded by the program.
void navigate(QWebEnginePage* page, const QString& url, bool by_the_page) {
    if (!by_the_page) {
        show_in(QStringLiteral("main"), url);
        return;
    }
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->runJavaScript(QStringLiteral("location.href = %1;").arg(quoted(url)));
    ASSERT_TRUE(test::wait_until([&] { return !loaded.isEmpty(); }));
    ASSERT_TRUE(test::wait_loaded(page));
    ASSERT_EQ(page->url().toString(), url);
}

// The program's load of another site's page makes a new page process, whose frame Qt gives the
// transport before the page is known: the page's bridge script takes it away all the same.
TEST(PageAccess, TheBridgeStaysWithTheCrmWhenItsWindowGoesToAnotherSiteAndBack) {
    for (const bool by_the_page : {true, false}) {
        SCOPED_TRACE(by_the_page ? "navigated by the page" : "loaded by the program");
        QWebEnginePage* page = show_in(QStringLiteral("main"), page_of(Origin::server));
        const QString version = QStringLiteral("return await window.runCommand('app_version');");
        EXPECT_EQ(text_of(test::eval_async(page, version)), build_version());

        navigate(page, page_of(Origin::foreign), by_the_page);
        take_records();
        const auto seen = test::eval_async(page, QStringLiteral(R"(
            await window.runCommand('show_incoming_call', {roomId: 'salle-1', callerName: 'Intrus'})
                .catch(() => {});
            return JSON.stringify(window.__results.at(-1));)"));
        EXPECT_EQ(nlohmann::json::parse(text_of(seen).toStdString(), nullptr, false),
                  (nlohmann::json{{"command", "show_incoming_call"},
                                  {"ok", false},
                                  {"error", "pont indisponible"}}));
        EXPECT_EQ(text_of(test::eval_async(page, no_bridge)),
                  QStringLiteral("undefined undefined undefined"));
        EXPECT_TRUE(take_records().empty());

        navigate(page, page_of(Origin::server), by_the_page);
        EXPECT_EQ(text_of(test::eval_async(page, version)), build_version());
    }
}

// Call ids restart in every document: an answer still on its way when the page reloads must
// not settle the new document's call that carries the same id.
TEST(DocumentAnswers, ALateAnswerGoesOnlyToTheDocumentThatAsked) {
    const auto release = [](const char* version) {
        return nlohmann::json{{"available", true},
                              {"current_version", "0.1.22"},
                              {"new_version", version},
                              {"kind", "minor"},
                              {"critical", false},
                              {"notes", "Corrections"},
                              {"pub_date", "2026-12-01T09:00:00Z"}};
    };
    const QString ask = QStringLiteral(
        "return (await window.__TRAVALTO__.invoke('check_for_updates')).new_version;");
    const std::size_t asked_before = crm_server->requests_to("/updates/info.php").size();
    crm_server->set({{"info", {{"delay_ms", 4000}, {"body", release("0.2.0")}}}});
    QWebEnginePage* page = show_in(QStringLiteral("main"), page_of(Origin::local));
    page->runJavaScript(QStringLiteral("(async function () { %1 })();").arg(ask));
    ASSERT_TRUE(test::wait_until(
        [&] { return crm_server->requests_to("/updates/info.php").size() == asked_before + 1; }));

    // The new document asks the same, in the same order, and is answered later.
    crm_server->set({{"info", {{"delay_ms", 8000}, {"body", release("0.3.0")}}}});
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(test::wait_until([&] { return !loaded.isEmpty(); }));
    const auto answer = test::eval_async(page, ask);

    EXPECT_TRUE(answer.fulfilled) << text_of(answer).toStdString();
    EXPECT_EQ(text_of(answer), QStringLiteral("0.3.0"));
    EXPECT_EQ(crm_server->requests_to("/updates/info.php").size(), asked_before + 2);
    crm_server->set({{"info", nullptr}});
}

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

TEST(ShellIntegration, OpensLinksWithTheSystemOnlyForLocalPagesAndNeverAFile) {
    UrlRecorder recorder;
    const QStringList schemes = {QStringLiteral("https"),  QStringLiteral("http"),
                                 QStringLiteral("mailto"), QStringLiteral("tel"),
                                 QStringLiteral("ftp"),    QStringLiteral("file")};
    for (const QString& scheme : schemes) {
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    const QString click_links = QStringLiteral(R"(
        const links = [['https://example.org/devis?id=7', '_blank'], ['mailto:contact@travalto.fr', '_blank'],
                       ['tel:+33100000000', '_BLANK'], ['ftp://example.org/plan.pdf', '_blank'],
                       ['http://example.org/same-frame', 'cadre']];
        for (const [href, target] of links) {
          const link = document.createElement('a');
          link.href = href; link.target = target; link.textContent = href;
          document.body.appendChild(link);
          link.click();
          link.remove();
        }
        const outer = document.createElement('a');
        outer.href = 'https://example.org/inner'; outer.target = '_blank';
        const inner = document.createElement('span');
        outer.appendChild(inner); document.body.appendChild(outer);
        inner.click();
        outer.remove();
        const opened = [];
        for (const target of ['/tmp/devis chantier.pdf', 'file:///tmp/plan.pdf', 'ms-settings:privacy']) {
          opened.push(await window.__TRAVALTO_SHELL__.opener.open(target).then(() => 'opened', e => e));
        }
        return opened.join('|');)");

    QWebEnginePage* local = show_in(QStringLiteral("main"), page_of(Origin::local));
    const QString not_opened =
        QStringLiteral("the system opens only http, https, mailto and tel addresses");
    EXPECT_EQ(text_of(test::eval_async(local, click_links)),
              QStringList(3, not_opened).join(QLatin1Char('|')));
    EXPECT_EQ(recorder.urls, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/devis?id=7")),
                                          QUrl(QStringLiteral("mailto:contact@travalto.fr")),
                                          QUrl(QStringLiteral("tel:+33100000000")),
                                          QUrl(QStringLiteral("https://example.org/inner"))}));
    EXPECT_EQ(local->url().toString(), page_of(Origin::local));

    recorder.urls.clear();
    QWebEnginePage* remote = show_in(QStringLiteral("main"), page_of(Origin::server));
    const QString refusal = QStringLiteral("Operation opener.open not allowed from origin ") +
                            origin_text(Origin::server);
    EXPECT_EQ(text_of(test::eval_async(remote, click_links)),
              QStringList(3, refusal).join(QLatin1Char('|')));
    // As on the local page above, the clicks are handled before the calls that follow them
    // are answered; only what is still posted remains.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.urls.size(), 0);
    EXPECT_EQ(remote->url().toString(), page_of(Origin::server));

    for (const QString& scheme : schemes) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

QMessageBox* visible_box() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

TEST(Dialogs, OnLocalPagesAlertAndConfirmAreTheShellsAsynchronousDialogs) {
    QWebEnginePage* local = show_in(QStringLiteral("main"), page_of(Origin::local));
    local->runJavaScript(
        QStringLiteral("window.__after_alert = (alert('Devis enregistré'), 'returned');"));
    ASSERT_TRUE(test::wait_until([] { return visible_box() != nullptr; }));
    QMessageBox* box = visible_box();
    EXPECT_EQ(box->text(), QStringLiteral("Devis enregistré"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Travalto"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    // The page went on while the box was open.
    EXPECT_EQ(text_of(test::eval_async(local, QStringLiteral("return window.__after_alert;"))),
              QStringLiteral("returned"));
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(test::wait_until([] { return visible_box() == nullptr; }));

    for (const auto& [button, answer] : {std::pair{QMessageBox::Cancel, QStringLiteral("false")},
                                         std::pair{QMessageBox::Ok, QStringLiteral("true")}}) {
        local->runJavaScript(
            QStringLiteral("window.__confirmed = confirm('Supprimer ce devis ?');"));
        ASSERT_TRUE(test::wait_until([] { return visible_box() != nullptr; }));
        box = visible_box();
        EXPECT_EQ(box->text(), QStringLiteral("Supprimer ce devis ?"));
        EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
        EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("Annuler"));
        box->button(button)->click();
        EXPECT_EQ(text_of(test::eval_async(
                      local, QStringLiteral("return String(await window.__confirmed);"))),
                  answer);
        ASSERT_TRUE(test::wait_until([] { return visible_box() == nullptr; }));
    }
}

TEST(Notifications, LocalPagesToastThroughTheShellAnotherOriginCannot) {
    test::ToastRecorder toasts;
    ASSERT_TRUE(toasts.ready());

    QWebEnginePage* local = show_in(QStringLiteral("main"), page_of(Origin::local));
    EXPECT_EQ(text_of(test::eval_async(local, QStringLiteral(R"(
        const permission = await Notification.requestPermission();
        const shown = new Notification('Rappel', {body: 'Chantier Lyon à 14 h'});
        return [permission, Notification.permission, shown.title, shown.body].join('|');)"))),
              QStringLiteral("granted|granted|Rappel|Chantier Lyon à 14 h"));
    ASSERT_TRUE(test::wait_until([&] { return !toasts.toasts().empty(); }));
    const auto shown = toasts.toasts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].value("summary", ""), "Rappel");
    EXPECT_EQ(shown[0].value("body", ""), "Chantier Lyon à 14 h");
    toasts.clear();

    QWebEnginePage* remote = show_in(QStringLiteral("main"), page_of(Origin::foreign));
    EXPECT_EQ(text_of(test::eval_async(remote, QStringLiteral(R"(
        new Notification('Publicité', {body: 'Offre'});
        const permission = await Notification.requestPermission();
        return permission + '|' + Notification.permission;)"))),
              QStringLiteral("denied|denied"));
    // A toast would have been sent before the permission's answer; the service has
    // handled everything sent before this call.
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::notification_service_sync());
    EXPECT_TRUE(toasts.toasts().empty());
}

// The CRM's synchronous dialogs, answered as the user would while the page waits.
TEST(Dialogs, TheCrmsAlertConfirmAndPromptAskTheUser) {
    QWebEnginePage* crm = show_in(QStringLiteral("main"), page_of(Origin::server));
    const auto ok = [](QDialog& dialog) { test::click_button(dialog, QStringLiteral("OK")); };
    const auto escape = [](QDialog& dialog) { test::press_key(dialog, Qt::Key_Escape); };
    const QStringList ok_cancel{QStringLiteral("Annuler"), QStringLiteral("OK")};
    struct Case {
        const char* script;
        std::function<void(QDialog&)> answer;
        QString answered;
        test::DialogSeen seen;
    };
    const Case cases[] = {
        {"alert('Devis enregistré')",
         ok,
         QStringLiteral("undefined"),
         {QStringLiteral("Travalto"), QStringLiteral("Devis enregistré"), {}, {"OK"}}},
        {"confirm('Supprimer ce devis ?')",
         escape,
         QStringLiteral("false"),
         {QStringLiteral("Travalto"), QStringLiteral("Supprimer ce devis ?"), {}, ok_cancel}},
        {"confirm('Supprimer ce devis ?')",
         ok,
         QStringLiteral("true"),
         {QStringLiteral("Travalto"), QStringLiteral("Supprimer ce devis ?"), {}, ok_cancel}},
        {"prompt('Référence du devis ?', 'D-42')",
         ok,
         QStringLiteral("D-42"),
         {QStringLiteral("Travalto"), QStringLiteral("Référence du devis ?"),
          QStringLiteral("D-42"), ok_cancel}},
        {"prompt('Référence du devis ?', 'D-42')",
         escape,
         QStringLiteral("null"),
         {QStringLiteral("Travalto"), QStringLiteral("Référence du devis ?"),
          QStringLiteral("D-42"), ok_cancel}},
        // Markup in the message is shown as text.
        {"alert('<b>gras</b>')",
         ok,
         QStringLiteral("undefined"),
         {QStringLiteral("Travalto"), QStringLiteral("<b>gras</b>"), {}, {"OK"}}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.script);
        test::DialogAnswerer answerer(one.answer);
        EXPECT_EQ(
            text_of(test::eval_async(
                crm, QStringLiteral("return String(%1);").arg(QString::fromUtf8(one.script)))),
            one.answered);
        ASSERT_EQ(answerer.seen().size(), 1u);
        const test::DialogSeen& seen = answerer.seen().front();
        EXPECT_EQ(seen.title, one.seen.title);
        EXPECT_EQ(seen.text, one.seen.text);
        EXPECT_EQ(seen.value, one.seen.value);
        EXPECT_EQ(seen.buttons, one.seen.buttons);
    }
}

TEST(Dialogs, APageOfAnotherOriginGetsNone) {
    QWebEnginePage* foreign = show_in(QStringLiteral("main"), page_of(Origin::foreign));
    test::DialogAnswerer answerer([](QDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(text_of(test::eval_async(foreign, QStringLiteral(R"(
        alert('Publicité');
        return [confirm('Accepter ?'), prompt('Mot de passe ?')].join('|');)"))),
              QStringLiteral("false|"));
    EXPECT_TRUE(answerer.seen().empty());
}

// The first notification found with this summary.
std::optional<nlohmann::json> toast_titled(const test::ToastRecorder& toasts,
                                           const std::string& summary) {
    for (const nlohmann::json& record : toasts.records()) {
        if (record.value("summary", "") == summary) {
            return record;
        }
    }
    return std::nullopt;
}

bool demands_attention(const QWidget& window) {
    return test::x11_net_wm_state(QString::number(window.winId()))
        .contains(QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION"));
}

// Minimises the main window, as a user leaving for another program; gives it back once the
// window manager has done so.
WebWindow* minimised_main_window() {
    WebWindow* main_window = web_host().window(QStringLiteral("main"));
    main_window->showMinimized();
    EXPECT_TRUE(test::window_manager_sync());
    EXPECT_TRUE(test::wait_until([&] { return !main_window->isActiveWindow(); }));
    return main_window;
}

TEST(Notifications, TheCrmsNotificationsAreToastsThatBringTheProgramForward) {
    test::ToastRecorder toasts;
    ASSERT_TRUE(toasts.ready());
    QWebEnginePage* crm = show_in(QStringLiteral("main"), page_of(Origin::server));
    EXPECT_EQ(text_of(test::eval_async(crm, QStringLiteral(R"(
        const before = Notification.permission;
        return before + '|' + await Notification.requestPermission();)"))),
              QStringLiteral("granted|granted"));
    WebWindow* main_window = minimised_main_window();
    EXPECT_FALSE(demands_attention(*main_window));
    test::eval_async(crm, QStringLiteral(R"(
        window.__clicks = [];
        window.__shown = new Notification('Rappel', {body: 'Chantier Lyon à 14 h', tag: 'rdv'});
        window.__shown.onclick = () => window.__clicks.push('premier');)"));
    ASSERT_TRUE(test::wait_until([&] { return toast_titled(toasts, "Rappel").has_value(); }));
    const nlohmann::json first = *toast_titled(toasts, "Rappel");
    EXPECT_EQ(first.value("body", ""), "Chantier Lyon à 14 h");
    EXPECT_EQ(first.value("replaces_id", 99u), 0u);
    EXPECT_EQ(first["actions"].at(0), "default");

    // The same tag: in the place of the first.
    test::eval_async(crm, QStringLiteral(R"(
        window.__shown = new Notification('Rappel modifié', {body: 'Chantier Lyon à 15 h', tag: 'rdv'});
        window.__shown.onclick = () => window.__clicks.push('second');)"));
    ASSERT_TRUE(
        test::wait_until([&] { return toast_titled(toasts, "Rappel modifié").has_value(); }));
    const nlohmann::json second = *toast_titled(toasts, "Rappel modifié");
    // In the first's place; or, when the service's answer with the first's number had not
    // reached the program yet, the first closed.
    const uint first_id = first.value("id", 0u);
    if (second.value("replaces_id", 0u) != first_id) {
        EXPECT_EQ(second.value("replaces_id", 99u), 0u);
        EXPECT_TRUE(test::wait_until([&] {
            const std::vector<uint> closed = toasts.closed();
            return std::find(closed.begin(), closed.end(), first_id) != closed.end();
        }));
    }
    EXPECT_TRUE(test::wait_until([&] { return demands_attention(*main_window); }));

    toasts.click(second.value("id", 0u));
    EXPECT_TRUE(test::wait_until([&] { return main_window->isActiveWindow(); }));
    EXPECT_FALSE(main_window->isMinimized());
    EXPECT_EQ(text_of(test::eval_async(crm, QStringLiteral(R"(
        while (window.__clicks.length === 0) { await new Promise((r) => setTimeout(r, 10)); }
        return window.__clicks.join('|');)"))),
              QStringLiteral("second"));
    EXPECT_TRUE(test::wait_until([&] { return !demands_attention(*main_window); }));

    // close() in the page takes the toast back.
    test::eval_async(crm, QStringLiteral("window.__shown.close();"));
    EXPECT_TRUE(test::wait_until([&] {
        const std::vector<uint> closed = toasts.closed();
        return std::find(closed.begin(), closed.end(), second.value("id", 0u)) != closed.end();
    }));
}

TEST(Attention, AnIncomingCallWhileTheMainWindowIsAwayAsksForIt) {
    QWebEnginePage* crm = show_in(QStringLiteral("main"), page_of(Origin::server));
    WebWindow* main_window = minimised_main_window();
    EXPECT_FALSE(demands_attention(*main_window));
    EXPECT_TRUE(test::eval_async(crm, QStringLiteral(R"(
        return await window.__TRAVALTO__.invoke('show_incoming_call',
            {roomId: 'salle-7', callerName: 'Marie Curie'});)"))
                    .fulfilled);
    EXPECT_TRUE(test::wait_until([&] { return demands_attention(*main_window); }));
    EXPECT_TRUE(
        test::eval_async(
            crm, QStringLiteral("return await window.__TRAVALTO__.invoke('close_incoming_call');"))
            .fulfilled);
    main_window->reveal();
    EXPECT_TRUE(test::wait_until([&] { return !demands_attention(*main_window); }));
}

TEST(Language, TheEngineAndQtSpeakFrenchOnAMachineThatDoesNot) {
    ASSERT_NE(QLocale::system().language(), QLocale::French) << "the test needs another language";
    QWebEnginePage* crm = show_in(QStringLiteral("main"), page_of(Origin::server));
    crm_server->clear_requests();
    const auto seen = test::eval_async(crm, QStringLiteral(R"(
        const field = document.createElement('input');
        field.required = true;
        document.body.append(field);
        await fetch('/travalto/api.php?action=me', {credentials: 'include'});
        return JSON.stringify([navigator.language, navigator.languages, field.validationMessage]);)"));
    EXPECT_EQ(nlohmann::json::parse(text_of(seen).toStdString(), nullptr, false),
              (nlohmann::json{"fr-FR", {"fr-FR", "fr"}, "Veuillez renseigner ce champ."}));
    const auto asked = crm_server->requests_to("/travalto/api.php");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back()["headers"].value("accept-language", ""), "fr-FR,fr;q=0.9");

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Close);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("Fermer"));
    // The network's texts, which the log and the commands' answers carry, stay as Qt writes them.
    EXPECT_EQ(QCoreApplication::translate("QAbstractSocket", "Connection refused"),
              QStringLiteral("Connection refused"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
}

// Clicks the page's full-window button, as a user does.
void click_page(WebWindow& window) {
    window.reveal();
    ASSERT_TRUE(test::wait_until([&] { return window.isActiveWindow(); }));
    ASSERT_TRUE(test::window_manager_sync());
    test::x11_click(window.mapToGlobal(window.rect().center()), QStringLiteral("1"), window);
}

TEST(Clipboard, TheCrmWritesAndReadsAfterAClickAnotherOriginCannotRead) {
    const QString button = QStringLiteral(R"(
        document.body.innerHTML = '<button id="b" style="position:fixed;inset:0">Copier</button>';
        window.__results = [];
        document.getElementById('b').onclick = () => {
            navigator.clipboard.writeText(window.__copy)
                .then(() => navigator.clipboard.readText())
                .then((text) => window.__results.push('lu ' + text), (e) => window.__results.push(String(e)));
        };)");
    const QString result = QStringLiteral(R"(
        while (window.__results.length === 0) { await new Promise((r) => setTimeout(r, 10)); }
        return window.__results.join('|');)");
    // Refused for want of permission, or of the focus when the window has none.
    const QString read_refusal = QStringLiteral(R"(
        return await navigator.clipboard.readText().then((text) => 'lu ' + text,
            (e) => e.name === 'NotAllowedError' ? 'refused' : String(e));)");
    WebWindow* main_window = web_host().window(QStringLiteral("main"));
    QApplication::clipboard()->setText(QStringLiteral("IBAN FR76 0000"));
    QWebEnginePage* crm = show_in(QStringLiteral("main"), page_of(Origin::server));
    // Without a click, no reading.
    EXPECT_EQ(text_of(test::eval_async(crm, read_refusal)), QStringLiteral("refused"));
    test::eval_async(crm, button + QStringLiteral("window.__copy = 'devis-42';"));
    click_page(*main_window);
    EXPECT_EQ(text_of(test::eval_async(crm, result)), QStringLiteral("lu devis-42"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("devis-42"));

    QWebEnginePage* foreign = show_in(QStringLiteral("main"), page_of(Origin::foreign));
    test::eval_async(foreign, button + QStringLiteral("window.__copy = 'piège';"));
    click_page(*main_window);
    EXPECT_EQ(text_of(test::eval_async(foreign, result)),
              QStringLiteral("NotAllowedError: Write permission denied."));
    EXPECT_EQ(text_of(test::eval_async(foreign, read_refusal)), QStringLiteral("refused"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("devis-42"));
}

TEST(OsInformation, IsTheWindowsProductsFacts) {
    QWebEnginePage* local = show_in(QStringLiteral("main"), page_of(Origin::local));
    const auto facts = test::eval_async(local, QStringLiteral(R"(
        const os = window.__TRAVALTO_SHELL__.os;
        return JSON.stringify({eol: await os.eol(), type: await os.type(), platform: await os.platform(),
                               family: await os.family(), version: await os.version(), arch: await os.arch(),
                               exe: await os.exeExtension()});)"));
    ASSERT_TRUE(facts.fulfilled) << text_of(facts).toStdString();
    EXPECT_EQ(nlohmann::json::parse(text_of(facts).toStdString()),
              (nlohmann::json{{"eol", "\r\n"},
                              {"type", "windows"},
                              {"platform", "windows"},
                              {"family", "windows"},
                              {"version", QSysInfo::kernelVersion().toStdString()},
                              {"arch", "x86_64"},
                              {"exe", "exe"}}));
}

TEST(PageLog, WritesRecordsUnderThePageTarget) {
    QWebEnginePage* local = show_in(QStringLiteral("main"), page_of(Origin::local));
    take_records();
    const auto written = test::eval_async(local, QStringLiteral(R"(
        const log = window.__TRAVALTO_SHELL__.log;
        await log.write('info', 'Devis 42 envoyé');
        await log.write('warn', 'Réseau lent');
        await log.write('error', 'Échec de l’envoi');
        await log.write('debug', 'détail');
        return await log.write('fort', 'x').then(() => 'written', e => e);)"));
    EXPECT_EQ(text_of(written),
              QStringLiteral("invalid args `level` for operation `log.write`: unknown level fort"));
    const std::vector<Record> logged = take_records();
    ASSERT_EQ(logged.size(), 3u);
    const std::pair<QtMsgType, QString> expected[] = {
        {QtInfoMsg, QStringLiteral("Devis 42 envoyé")},
        {QtWarningMsg, QStringLiteral("Réseau lent")},
        {QtCriticalMsg, QStringLiteral("Échec de l’envoi")}};
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i].category, QStringLiteral("webview"));
        EXPECT_EQ(logged[i].type, expected[i].first);
        EXPECT_EQ(logged[i].message, expected[i].second);
    }
}

TEST(WindowOperations, ActOnTheCallersOwnWindow) {
    show_in(QStringLiteral("main"), page_of(Origin::local));
    QWebEnginePage* page = show_in(QStringLiteral("call-mini"), page_of(Origin::local));
    WebWindow* window = web_host().window(QStringLiteral("call-mini"));
    WebWindow* main_window = web_host().window(QStringLiteral("main"));
    const QSize main_size = main_window->size();
    auto run = [&](const QString& body) { return test::eval_async(page, body); };

    const auto geometry = run(QStringLiteral(R"(
        const w = window.__TRAVALTO_SHELL__.window;
        await w.setSize(500, 360);
        await w.setPosition(130, 90);
        return JSON.stringify({size: await w.innerSize(), position: await w.outerPosition()});)"));
    ASSERT_TRUE(geometry.fulfilled) << text_of(geometry).toStdString();
    EXPECT_EQ(window->size(), QSize(500, 360));
    EXPECT_EQ(main_window->size(), main_size);
    EXPECT_EQ(nlohmann::json::parse(text_of(geometry).toStdString()),
              (nlohmann::json{{"size", {{"width", 500}, {"height", 360}}},
                              {"position", {{"x", window->pos().x()}, {"y", window->pos().y()}}}}));

    EXPECT_EQ(text_of(run(QStringLiteral(
                  "return await window.__TRAVALTO_SHELL__.window.setSize(0, 10).catch(e => e);"))),
              QStringLiteral("invalid args `width` for operation `window.set_size`: a size is "
                             "between 1 and 100000 logical pixels"));
    EXPECT_EQ(window->size(), QSize(500, 360));

    ASSERT_TRUE(
        run(QStringLiteral("return await window.__TRAVALTO_SHELL__.window.hide();")).fulfilled);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(
        run(QStringLiteral("return await window.__TRAVALTO_SHELL__.window.show();")).fulfilled);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(
        run(QStringLiteral("return await window.__TRAVALTO_SHELL__.window.minimize();")).fulfilled);
    EXPECT_TRUE(test::wait_until([&] { return window->isMinimized(); }));
    EXPECT_FALSE(main_window->isMinimized());

    // The page goes with its window: the answer is not awaited.
    page->runJavaScript(QStringLiteral("window.__TRAVALTO_SHELL__.window.close();"));
    EXPECT_TRUE(
        test::wait_until([] { return web_host().window(QStringLiteral("call-mini")) == nullptr; }));
    EXPECT_EQ(web_host().window(QStringLiteral("main")), main_window);
}

// A page reads the keys of an answer in the order they have always come.
TEST(WindowOperations, AnswerTheirKeysInTheirOrder) {
    QWebEnginePage* page = show_in(QStringLiteral("main"), page_of(Origin::local));
    EXPECT_EQ(text_of(test::eval_async(page, QStringLiteral(R"(
        const w = window.__TRAVALTO_SHELL__.window;
        return JSON.stringify([await w.innerSize(), await w.outerPosition()].map(Object.keys));)"))),
              QStringLiteral(R"([["height","width"],["x","y"]])"));
}

QString capture_media(QWebEnginePage* page) {
    return text_of(test::eval_async(page, QStringLiteral(R"(
        try {
          const stream = await navigator.mediaDevices.getUserMedia({audio: true, video: true});
          const tracks = stream.getTracks();
          tracks.forEach(track => track.stop());
          return 'granted ' + tracks.map(track => track.kind).sort().join('+');
        } catch (e) { return e.name; })")));
}

TEST(Media, CaptureIsGrantedToTheServerOriginOnly) {
    // The web engine never saw the switch that would grant capture to everyone, neither from
    // the configuration nor from the environment.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    EXPECT_FALSE(flags.contains("use-fake-ui-for-media-stream")) << flags.toStdString();
    EXPECT_TRUE(flags.contains("--autoplay-policy=no-user-gesture-required"));

    EXPECT_EQ(capture_media(show_in(QStringLiteral("main"), page_of(Origin::server))),
              QStringLiteral("granted audio+video"));
    EXPECT_EQ(capture_media(show_in(QStringLiteral("incoming-call"), page_of(Origin::server))),
              QStringLiteral("granted audio+video"));
    EXPECT_EQ(capture_media(show_in(QStringLiteral("main"), page_of(Origin::foreign))),
              QStringLiteral("NotAllowedError"));
    EXPECT_EQ(capture_media(show_in(QStringLiteral("main"), page_of(Origin::local))),
              QStringLiteral("NotAllowedError"));

    QWebEnginePage* crm = show_in(QStringLiteral("main"), page_of(Origin::server));
    const nlohmann::json framed = probe_frame(crm, QStringLiteral("src"),
                                              site->origin() + QStringLiteral("/probe.html#media"));
    EXPECT_EQ(framed.value("media", ""), "NotAllowedError") << framed.dump();

    // Any other feature is denied, to the server too.
    EXPECT_EQ(text_of(test::eval_async(crm, QStringLiteral(R"(
        return await new Promise(resolve => navigator.geolocation.getCurrentPosition(
          () => resolve('granted'), error => resolve('error ' + error.code)));)"))),
              QStringLiteral("error 1"));
}

// An inherited --disable-web-security is dropped: another site still cannot read the server's
// answers, which allow only the program's own origin.
TEST(Media, AnotherSiteStillCannotReadTheServer) {
    QWebEnginePage* foreign = show_in(QStringLiteral("main"), page_of(Origin::foreign));
    EXPECT_EQ(text_of(test::eval_async(
                  foreign, QStringLiteral(R"(
        try {
          const answer = await fetch(%1, {credentials: 'include'});
          return 'read ' + answer.status;
        } catch (e) { return e.name; })")
                               .arg(quoted(origin_text(Origin::server) +
                                           QStringLiteral("/travalto/api.php?action=me"))))),
              QStringLiteral("TypeError"));
}

TEST(Media, ServerPagesPlaySoundWithoutAGesture) {
    QWebEnginePage* crm = show_in(QStringLiteral("main"), page_of(Origin::server));
    const auto played = test::eval_async(crm, QStringLiteral(R"(
        const samples = 4000;
        const bytes = new Uint8Array(44 + samples);
        const view = new DataView(bytes.buffer);
        const text = (at, value) => [...value].forEach((c, i) => { bytes[at + i] = c.charCodeAt(0); });
        text(0, 'RIFF'); view.setUint32(4, 36 + samples, true); text(8, 'WAVE');
        text(12, 'fmt '); view.setUint32(16, 16, true); view.setUint16(20, 1, true); view.setUint16(22, 1, true);
        view.setUint32(24, 8000, true); view.setUint32(28, 8000, true); view.setUint16(32, 1, true);
        view.setUint16(34, 8, true); text(36, 'data'); view.setUint32(40, samples, true);
        for (let i = 0; i < samples; ++i) { bytes[44 + i] = 128 + Math.round(60 * Math.sin(i / 4)); }
        const audio = new Audio('data:audio/wav;base64,' + btoa(String.fromCharCode(...bytes)));
        await audio.play();
        return 'playing ' + !audio.paused;)"));
    EXPECT_TRUE(played.fulfilled) << text_of(played).toStdString();
    EXPECT_EQ(text_of(played), QStringLiteral("playing true"));
}

// Run on their own (see CMakeLists.txt): an exit request ends every event loop that follows.
TEST(ProcessExit, OnlyLocalPagesEndTheProgram) {
    QWebEnginePage* remote = show_in(QStringLiteral("main"), page_of(Origin::server));
    EXPECT_EQ(text_of(test::eval_async(
                  remote, QStringLiteral("return await window.__TRAVALTO_SHELL__.process.exit(5)"
                                         ".catch(e => e);"))),
              QStringLiteral("Operation process.exit not allowed from origin ") +
                  origin_text(Origin::server));
    {
        // An exit requested above would make this loop end at once, or with 5.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] { loop.exit(0); });
        EXPECT_EQ(loop.exec(), 0);
    }

    QWebEnginePage* local = show_in(QStringLiteral("main"), page_of(Origin::local));
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        local->runJavaScript(QStringLiteral("window.__TRAVALTO_SHELL__.process.exit(7);"));
    });
    QTimer::singleShot(20000, &loop, [&] { loop.exit(-100); });
    EXPECT_EQ(loop.exec(), 7);
}

TEST(ProcessRelaunch, StartsTheProgramAgainThenExits) {
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("relaunched"));
    qputenv(relaunch_marker_variable, marker.toLocal8Bit());

    QWebEnginePage* remote = show_in(QStringLiteral("main"), page_of(Origin::server));
    EXPECT_EQ(text_of(test::eval_async(
                  remote, QStringLiteral("return await window.__TRAVALTO_SHELL__.process"
                                         ".relaunch().catch(e => e);"))),
              QStringLiteral("Operation process.relaunch not allowed from origin ") +
                  origin_text(Origin::server));
    {
        // A relaunch starts the program again and asks for the exit in one step: without
        // an exit request this loop ends with its own code, and nothing was started.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] { loop.exit(0); });
        EXPECT_EQ(loop.exec(), 0);
    }
    EXPECT_FALSE(QFile::exists(marker));

    QWebEnginePage* local = show_in(QStringLiteral("main"), page_of(Origin::local));
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        local->runJavaScript(QStringLiteral("window.__TRAVALTO_SHELL__.process.relaunch();"));
    });
    QTimer::singleShot(20000, &loop, [&] { loop.exit(-100); });
    EXPECT_EQ(loop.exec(), 0);
    ASSERT_TRUE(test::wait_until([&] { return QFile::exists(marker); }));
    QFile written(marker);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    EXPECT_TRUE(arguments.contains(QStringLiteral("--relaunch-check")))
        << arguments.join(' ').toStdString();
    EXPECT_EQ(QString::fromUtf8(written.readAll()), arguments.join(QLatin1Char('\n')));
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    if (const QString marker = qEnvironmentVariable(travalto::relaunch_marker_variable);
        !marker.isEmpty()) {
        // Written aside and renamed into place: the test reads it as soon as it exists.
        QSaveFile file(marker);
        if (!file.open(QIODevice::WriteOnly)) {
            return 3;
        }
        QStringList arguments;
        for (int i = 1; i < argc; ++i) {
            arguments << QString::fromLocal8Bit(argv[i]);
        }
        file.write(arguments.join(QLatin1Char('\n')).toUtf8());
        return file.commit() ? 0 : 3;
    }

    return travalto::test::with_crm_server([&](travalto::test::DemoServer& demo) {
        travalto::crm_server = &demo;

        // Cameras and microphones that exist without hardware; and, as a hostile environment could
        // set them, switches that would grant capture to every page and lift the same-origin
        // policy, in spellings the engine accepts.
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                flags + " --use-fake-device-for-media-stream -use-fake-ui-for-media-stream "
                        "\"--disable-web-security\"");

        travalto::test::ShellTestSetup setup;
        setup.context.config = travalto::config_for_origin(demo.origin());
        setup.context.assets.emplace(
            QStringLiteral("/page.html"),
            QByteArray(
                "<!doctype html><meta charset=utf-8><title>local</title><body><p>local</p>"));
        setup.commands = travalto::program_commands();
        setup.page_operations = [](travalto::PageOperations& operations) {
            travalto::add_opener_operations(operations);
            travalto::add_dialog_operations(operations);
            travalto::add_notification_operations(operations);
            travalto::add_os_operations(operations);
            travalto::add_process_operations(operations);
        };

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

#include "permissions_test.moc"
