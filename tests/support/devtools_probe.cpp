/*
 * Finds the program's page behind its DevTools endpoint and asks it which element has the focus.
 * The port is chosen at construction, and add_to() must put it in the environment before the
 * program starts. evaluate() connects on first use and again after the connection drops, so
 * wait_for_focus() can simply repeat it until the page answers with the right id.
 */
#include "support/devtools_probe.h"

#include "support/wait.h"

#include <QDeadlineTimer>

namespace travalto::test {

namespace {

// Pages of the program are served from its own scheme; anything else is not ours.
const QString local_page_prefix = QStringLiteral("travalto://app/");

std::chrono::milliseconds left(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

DevToolsProbe::DevToolsProbe()
    : endpoint_(unused_local_port()) {}

void DevToolsProbe::add_to(QProcessEnvironment& environment) const {
    environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"),
                       QStringLiteral("127.0.0.1:%1").arg(endpoint_.port()));
}

bool DevToolsProbe::wait_for_focus(const QString& element_id, std::chrono::milliseconds timeout) {
    // A page keeps its activeElement while its window is inactive, so hasFocus() is needed as
    // well.
    const QString expression = QStringLiteral(
        "document.hasFocus() && document.activeElement ? document.activeElement.id : ''");
    const QDeadlineTimer deadline(timeout);
    return wait_until(
        [&] {
            const auto focused = evaluate(expression, left(deadline));
            return focused && *focused == element_id.toStdString();
        },
        timeout);
}

std::optional<nlohmann::json> DevToolsProbe::evaluate(const QString& expression,
                                                      std::chrono::milliseconds timeout) {
    // One deadline covers both steps: if connecting takes 10 of 60 seconds, the script has the
    // remaining 50.
    const QDeadlineTimer deadline(timeout);
    if (!page_.connected() && !connect_to_page(timeout)) {
        return std::nullopt;
    }
    return page_.evaluate(expression, left(deadline));
}

bool DevToolsProbe::connect_to_page(std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    // The endpoint opens with the web engine, a while after the program starts.
    for (const DevToolsTarget& target : endpoint_.pages(timeout)) {
        if (target.url.startsWith(local_page_prefix)) {
            return page_.connect(target, left(deadline));
        }
    }
    return false;
}

} // namespace travalto::test
