/*
 * Talks to a Chromium DevTools endpoint in two steps: an HTTP request lists the open pages, then a
 * WebSocket to one of them carries Runtime.evaluate requests. A DevToolsTarget from pages() goes
 * to connect(), which must succeed before evaluate() can give a value. Replies arrive through a
 * socket signal while wait_until() is waiting, and the handler leaves them in answer_ if their id
 * equals awaited_. Neither connection goes through a proxy.
 */
#include "support/devtools.h"

#include "support/wait.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>

#include <utility>

namespace travalto::test {

// Tries random ports from 20000 to 31999, the upper bound being exclusive, until one can be bound.
// The probe server closes when it goes out of scope, which frees the port for the engine.
quint16 unused_local_port() {
    for (;;) {
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(20000, 32000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port)) {
            return port;
        }
    }
}

DevToolsEndpoint::DevToolsEndpoint(quint16 port)
    : port_(port) {
    network_.setProxy(QNetworkProxy::NoProxy);
}

std::vector<DevToolsTarget> DevToolsEndpoint::pages(std::chrono::milliseconds timeout) {
    QNetworkReply* list = network_.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port_))));
    const bool answered = wait_until([&] { return list->isFinished(); }, timeout);
    if (!answered) {
        list->abort();
    }
    // A refused connection also counts as finished, with an empty body. Empty or broken text
    // parses to a discarded value, which is not an array, so the caller gets an empty list instead
    // of an exception.
    const QByteArray body = answered ? list->readAll() : QByteArray();
    list->deleteLater();
    std::vector<DevToolsTarget> pages;
    const auto targets = nlohmann::json::parse(body.toStdString(), nullptr, false);
    if (!targets.is_array()) {
        return pages;
    }
    for (const auto& target : targets) {
        if (target.is_object() && target.value("type", "") == "page") {
            pages.push_back({QString::fromStdString(target.value("id", "")),
                             QString::fromStdString(target.value("url", "")),
                             QString::fromStdString(target.value("webSocketDebuggerUrl", ""))});
        }
    }
    return pages;
}

DevToolsPage::DevToolsPage() {
    socket_.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
        auto message = nlohmann::json::parse(text.toStdString(), nullptr, false);
        // Only the answer being waited for: one that comes after its wait ran out is dropped.
        if (message.is_object() && message.contains("id") && message["id"].is_number_integer() &&
            message["id"].get<int>() == awaited_) {
            answer_ = std::move(message);
        }
    });
}

bool DevToolsPage::connect(const DevToolsTarget& target, std::chrono::milliseconds timeout) {
    disconnect();
    if (target.socket.isEmpty()) {
        return false;
    }
    socket_.open(QUrl(target.socket));
    // Ends early on a refused connection, which puts the socket back in the unconnected state.
    // After a time-out the socket may still be connecting; the next connect() aborts that attempt.
    wait_until(
        [&] {
            return socket_.state() == QAbstractSocket::ConnectedState ||
                   socket_.state() == QAbstractSocket::UnconnectedState;
        },
        timeout);
    return connected();
}

bool DevToolsPage::connected() const {
    return socket_.state() == QAbstractSocket::ConnectedState;
}

void DevToolsPage::disconnect() {
    if (socket_.state() != QAbstractSocket::UnconnectedState) {
        socket_.abort();
    }
    answer_.reset();
}

std::optional<nlohmann::json> DevToolsPage::evaluate(const QString& expression,
                                                     std::chrono::milliseconds timeout) {
    failure_.clear();
    if (!connected()) {
        failure_ = "not connected";
        return std::nullopt;
    }
    const int id = next_id_++;
    // Ids start at 1, so 0 matches no request. If request 7 times out, awaited_ goes back to 0,
    // and an answer with id 7 that arrives during request 8 is not taken for the result of 8.
    awaited_ = id;
    answer_.reset();
    const nlohmann::json request = {{"id", id},
                                    {"method", "Runtime.evaluate"},
                                    {"params",
                                     {{"expression", expression.toStdString()},
                                      {"returnByValue", true},
                                      {"awaitPromise", true}}}};
    socket_.sendTextMessage(QString::fromStdString(request.dump()));
    wait_until([&] { return answer_.has_value() || !connected(); }, timeout);
    awaited_ = 0;
    if (!answer_) {
        failure_ = connected() ? "no answer within " + std::to_string(timeout.count()) + " ms"
                               : "disconnected";
        return std::nullopt;
    }
    const nlohmann::json answer = *std::exchange(answer_, std::nullopt);
    const nlohmann::json outcome = answer.value("result", nlohmann::json::object());
    if (!outcome.is_object() || outcome.contains("exceptionDetails")) {
        failure_ = outcome.is_object() ? outcome["exceptionDetails"].dump() : answer.dump();
        return std::nullopt;
    }
    const nlohmann::json result = outcome.value("result", nlohmann::json::object());
    // An expression that gives undefined has a result object without a value field, so it ends
    // here, while null comes back as a JSON null.
    if (!result.is_object() || !result.contains("value")) {
        failure_ = "no value: " + result.dump();
        return std::nullopt;
    }
    return result["value"];
}

} // namespace travalto::test
