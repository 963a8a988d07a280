/*
 * Runs Chromium through the steps of a workday by evaluating JavaScript in its page over the
 * debugging port. start() launches the browser, attaches to its page and signs in; account()
 * carries out both sign-in and sign-out. A step passes only if the page answers exactly true, so a
 * missing answer and a false one both count as failure. call_cycle() uses window.__workday, which
 * belongs to the document, so crm_shown() must have succeeded since the last page load.
 */
#include "chromium_contender.h"

#include "call_windows.h"
#include "process_tree.h"
#include "support/wait.h"

#include <QDateTime>
#include <QDir>

namespace travalto::bench {

namespace {

using namespace std::chrono_literals;

} // namespace

ChromiumContender::ChromiumContender(const std::string& origin, std::string chromium)
    : Contender("chromium", QString::fromStdString(origin))
    , chromium_(std::move(chromium)) {}

ChromiumContender::~ChromiumContender() {
    // Members are destroyed before the base destructor runs, so its own stop() would come only
    // after the profile directory was removed under a running browser.
    stop(); // before its profile goes
}

Result<void> ChromiumContender::start() {
    const quint16 port = test::unused_local_port();
    const std::string crm = origin().toStdString() + "/travalto/";
    const pid_t pid =
        spawn({chromium_,
               {"--app=" + crm, "--user-data-dir=" + profile_.path().toStdString(),
                "--remote-debugging-port=" + std::to_string(port), "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-sandbox", "--disable-popup-blocking"},
               {},
               QDir::temp().filePath(QStringLiteral("chromium-workday.out")).toStdString()});
    // A program that could not be executed passes this check, since fork() had already given a
    // pid; the failure then surfaces as no page in attach_main_page().
    if (pid <= 0) {
        return fail("cannot start " + chromium_);
    }
    // Sets the endpoint that attach_main_page() reads, so it has to come first.
    started(pid, port);
    if (auto attached = attach_main_page(QString::fromStdString(crm)); !attached) {
        return attached;
    }
    // The first document, without the session, must be the one on screen before signing in:
    // the target names the address it is loading while the blank document is still shown.
    const bool first = test::wait_until(
        [&] {
            return main_page(QStringLiteral("location.href === '%1' && "
                                            "document.readyState === 'complete'")
                                 .arg(QString::fromStdString(crm)),
                             5s) == nlohmann::json(true);
        },
        60s);
    if (!first) {
        return fail("chromium: the CRM page did not load");
    }
    return account(QStringLiteral("login"),
                   QStringLiteral("{username: 'demo@travalto.fr', password: 'travalto-demo'}"));
}

Result<void> ChromiumContender::account(const QString& action, const QString& body) {
    // The reload waits in setTimeout() so that the result of the fetch can leave the old document
    // first; it is asked for even when the server refuses the request.
    const auto posted =
        main_page(QStringLiteral(
                      "fetch('/travalto/api.php?action=%1', {method: 'POST', headers: "
                      "{'Content-Type': 'application/json'}, body: JSON.stringify(%2)})"
                      ".then(answer => { setTimeout(() => location.reload()); return answer.ok; })")
                      .arg(action, body),
                  10s);
    if (posted != nlohmann::json(true)) {
        return fail("chromium: " + action.toStdString() +
                    " failed: " + (posted ? posted->dump() : main_page_failure()));
    }
    // crm_shown() waits for a greeting, so a sign-out is recognised by the sign-in link instead.
    // The absence of window.__workday tells the reloaded document from the one before it.
    if (action == QStringLiteral("logout")) {
        const bool signed_out = test::wait_until(
            [&] {
                return main_page(QStringLiteral("!window.__workday && document.readyState === "
                                                "'complete' && !!document.querySelector("
                                                "'#sign-in-link')"),
                                 5s) == nlohmann::json(true);
            },
            60s);
        return signed_out ? Result<void>() : fail("chromium: the CRM did not sign out");
    }
    return crm_shown();
}

Result<void> ChromiumContender::sign_out_and_in() {
    if (auto out = account(QStringLiteral("logout"), QStringLiteral("{}")); !out) {
        return out;
    }
    return account(QStringLiteral("login"),
                   QStringLiteral("{username: 'demo@travalto.fr', password: 'travalto-demo'}"));
}

Result<void> ChromiumContender::call_cycle() {
    for (const CallWindow& window : call_windows()) {
        // A copy, because the table of windows is shared and constant while its placeholders need
        // fresh values: the origin depends on the server and {now} on the moment of the call.
        QString query = window.query;
        query.replace(QStringLiteral("{origin}"), origin());
        query.replace(QStringLiteral("{now}"),
                      QString::number(QDateTime::currentMSecsSinceEpoch()));
        const QString url = origin() + window.path + QLatin1Char('?') + query;
        const auto cycled = main_page(QStringLiteral("window.__workday.openAndClose('%1', '%2', "
                                                     "%3, %4)")
                                          .arg(url, window.label)
                                          .arg(window.width)
                                          .arg(window.height),
                                      90s);
        if (cycled != nlohmann::json(true)) {
            return fail("chromium: " + window.label.toStdString() + " did not open and close");
        }
    }
    return {};
}

} // namespace travalto::bench
