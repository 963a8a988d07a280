/*
 * Runs scripts in a web page and turns their callbacks into return values by waiting for them.
 * eval_async() and wait_loaded() both poll the page through script_value().
 */
#include "support/page_eval.h"

#include "support/wait.h"

#include <QUuid>
#include <QWebEnginePage>

#include <memory>

namespace travalto::test {

std::optional<QVariant> script_value(QWebEnginePage* page, const QString& script,
                                     std::chrono::milliseconds timeout) {
    // The answer may come after this wait has given up: it goes to state of its own, never into
    // a frame that has returned.
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [answer](const QVariant& value) { *answer = value; });
    wait_until([&] { return answer->has_value(); }, timeout);
    // A script that gives undefined still sets the optional, with an invalid QVariant inside;
    // without an answer it stays empty.
    return *answer;
}

Settled eval_async(QWebEnginePage* page, const QString& body) {
    const QString slot = QStringLiteral("__settled_") + QUuid::createUuid().toString(QUuid::Id128);
    // runJavaScript() does not wait for a promise, so the outcome goes into a window property of
    // its own, which is polled below. The two-argument arg() fills both places in one pass, so a
    // %1 or %2 inside the body stays as written.
    page->runJavaScript(
        QStringLiteral("(async () => { %1 })().then("
                       "v => { window.%2 = {ok: true, v: v === undefined ? null : v}; },"
                       "e => { window.%2 = {ok: false, v: String(e)}; });")
            .arg(body, slot));
    QVariant settled;
    const bool done = wait_until([&] {
        settled = script_value(page, QStringLiteral("window.%1").arg(slot)).value_or(QVariant());
        return settled.isValid() && !settled.isNull();
    });
    if (!done) {
        return {false, QStringLiteral("timed out")};
    }
    const QVariantMap map = settled.toMap();
    return {map.value(QStringLiteral("ok")).toBool(), map.value(QStringLiteral("v"))};
}

bool wait_loaded(QWebEnginePage* page) {
    return wait_until([page] {
        // The initial about:blank document can report complete too, so it is given another state
        // to keep the wait going until the real page is there.
        const auto state = script_value(
            page,
            QStringLiteral("location.href === 'about:blank' ? 'blank' : document.readyState"));
        return state && state->toString() == QLatin1String("complete");
    });
}

} // namespace travalto::test
