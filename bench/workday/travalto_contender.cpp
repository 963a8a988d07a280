/*
 * Drives the program by running scripts in its main page over DevTools and typing credentials on
 * its sign-in page. Starting spawns the process, hands its port to the base class, attaches to the
 * main page and signs in; the later steps go through that attachment. Signing out leads back to
 * the sign-in page and ends in the same sign-in as the start. A call cycle takes the call windows
 * one at a time over a single shared page connection, and the first failure ends it.
 */
#include "travalto_contender.h"

#include "call_windows.h"
#include "process_tree.h"
#include "support/sign_in_keys.h"
#include "support/wait.h"

#include <QDir>

#include <algorithm>

namespace travalto::bench {

namespace {

using namespace std::chrono_literals;

const QString sign_in_page = QStringLiteral("travalto://app/");

} // namespace

TravaltoContender::TravaltoContender(const test::DemoServer& server)
    : Contender("travalto", QString::fromStdString(server.origin()))
    , server_(server) {}

Result<void> TravaltoContender::start() {
    QProcessEnvironment environment = data_.environment(server_);
    keys_.add_to(environment);
    Launch launch{TEST_HOST,
                  {},
                  {},
                  QDir::temp().filePath(QStringLiteral("travalto-workday.out")).toStdString()};
    for (const QString& key : environment.keys()) {
        launch.env[key.toStdString()] = environment.value(key).toStdString();
    }
    const pid_t pid = spawn(launch);
    if (pid <= 0) {
        return fail("cannot start " + launch.program);
    }
    // Comes before attaching, because the base class learns the DevTools port here.
    started(pid, keys_.endpoint().port());
    if (auto attached = attach_main_page(sign_in_page); !attached) {
        return attached;
    }
    return sign_in();
}

Result<void> TravaltoContender::sign_in() {
    // Typed keys land in the window that has the focus, so the main window has to come forward
    // first.
    if (auto forward = bring_main_window_forward(); !forward) {
        return forward;
    }
    if (!test::type_credentials(keys_, QStringLiteral("demo@travalto.fr"),
                                QStringLiteral("travalto-demo"))) {
        return fail("travalto: the sign-in page did not take the keyboard");
    }
    return crm_shown();
}

Result<void> TravaltoContender::sign_out_and_in() {
    // The redirect waits in setTimeout so that the fetch result can get back before navigation
    // discards the document. It is scheduled even when the answer is not ok, though the step then
    // fails below.
    const auto out = main_page(
        QStringLiteral("fetch('/travalto/api.php?action=logout', {method: 'POST', credentials: "
                       "'include'}).then(answer => { setTimeout(() => { location.href = "
                       "'%1index.html'; }); return answer.ok; })")
            .arg(sign_in_page),
        10s);
    if (out != nlohmann::json(true)) {
        return fail("travalto: the sign-out failed");
    }
    return sign_in();
}

Result<void> TravaltoContender::call_cycle() {
    for (const CallWindow& window : call_windows()) {
        QString args = window.args;
        args.replace(QStringLiteral("{origin}"), origin());
        const auto shown =
            main_page(QStringLiteral("window.__TRAVALTO__.invoke('%1', %2).then(() => true)")
                          .arg(window.show, args),
                      20s);
        if (shown != nlohmann::json(true)) {
            return fail("travalto: " + window.show.toStdString() + " failed");
        }
        const QString address = origin() + window.path;
        const QString loaded =
            QStringLiteral("location.href.startsWith('%1') && document.readyState === 'complete'")
                .arg(address);
        const bool ready = test::wait_until(
            [&] {
                // The window's page may not be listed yet, so each poll searches again until one
                // is connected. The script then checks the address as well as the ready state,
                // since a complete document at another address must not count.
                if (!call_page_.connected()) {
                    for (const auto& target : endpoint().pages(5s)) {
                        if (target.url.startsWith(address)) {
                            call_page_.connect(target, 5s);
                        }
                    }
                }
                return call_page_.evaluate(loaded, 5s) == nlohmann::json(true);
            },
            30s);
        // Released before the next window, whose loop searches for a page only while nothing is
        // connected.
        call_page_.disconnect();
        if (!ready) {
            return fail("travalto: " + window.label.toStdString() + " did not load");
        }
        const auto closed = main_page(
            QStringLiteral("window.__TRAVALTO__.invoke('%1').then(() => true)").arg(window.close),
            20s);
        const bool gone = test::wait_until(
            [&] {
                // An empty list counts as no answer rather than as a closed window, since the main
                // page should still be in it.
                const auto pages = endpoint().pages(5s);
                return !pages.empty() &&
                       std::none_of(pages.begin(), pages.end(), [&](const auto& target) {
                           return target.url.startsWith(address);
                       });
            },
            30s);
        if (closed != nlohmann::json(true) || !gone) {
            return fail("travalto: " + window.label.toStdString() + " did not close");
        }
    }
    return {};
}

Result<void> TravaltoContender::check_for_updates() {
    const auto checked = main_page(
        QStringLiteral(
            "window.__TRAVALTO__.invoke('check_for_updates').then(info => info.available)"),
        30s);
    // Passes only when an update is reported as available: false, or no answer in time, fails the
    // step.
    return checked == nlohmann::json(true) ? Result<void>()
                                           : fail("travalto: the update check failed");
}

} // namespace travalto::bench
