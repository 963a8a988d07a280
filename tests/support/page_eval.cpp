#include "support/page_eval.h"

#include "support/wait.h"

#include <QUuid>
#include <QWebEnginePage>

namespace travalto::test {

Settled eval_async(QWebEnginePage* page, const QString& body) {
    const QString slot = QStringLiteral("__settled_") + QUuid::createUuid().toString(QUuid::Id128);
    page->runJavaScript(
        QStringLiteral("(async () => { %1 })().then("
                       "v => { window.%2 = {ok: true, v: v === undefined ? null : v}; },"
                       "e => { window.%2 = {ok: false, v: String(e)}; });")
            .arg(body, slot));
    QVariant settled;
    const bool done = wait_until([&] {
        bool answered = false;
        page->runJavaScript(QStringLiteral("window.%1").arg(slot), [&](const QVariant& value) {
            settled = value;
            answered = true;
        });
        wait_until([&] { return answered; }, std::chrono::seconds(5));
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
        bool answered = false;
        QString state;
        page->runJavaScript(
            QStringLiteral("location.href === 'about:blank' ? 'blank' : document.readyState"),
            [&](const QVariant& value) {
                state = value.toString();
                answered = true;
            });
        wait_until([&] { return answered; }, std::chrono::seconds(5));
        return state == QLatin1String("complete");
    });
}

} // namespace travalto::test
