#include "support/devtools_probe.h"

#include "support/wait.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>

namespace travalto::test {

namespace {

// Pages of the program are served from its own scheme; anything else is not ours.
const QString local_page_prefix = QStringLiteral("travalto://app/");

quint16 unused_port() {
    // Below the kernel's ephemeral range (32768 and up), so no outgoing connection takes it
    // between this check and the web engine's bind.
    for (;;) {
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(20000, 32000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port)) {
            return port;
        }
    }
}

std::chrono::milliseconds left(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

DevToolsProbe::DevToolsProbe()
    : port_(unused_port()) {
    network_.setProxy(QNetworkProxy::NoProxy);
    socket_.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
        auto message = nlohmann::json::parse(text.toStdString(), nullptr, false);
        if (message.is_object() && message.contains("id") && message["id"].is_number_integer()) {
            const int id = message["id"].get<int>();
            answers_[id] = std::move(message);
        }
    });
}

void DevToolsProbe::add_to(QProcessEnvironment& environment) const {
    environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"),
                       QStringLiteral("127.0.0.1:%1").arg(port_));
}

bool DevToolsProbe::wait_for_focus(const QString& element_id, std::chrono::milliseconds timeout) {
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
    const QDeadlineTimer deadline(timeout);
    if (socket_.state() != QAbstractSocket::ConnectedState && !connect_to_page(timeout)) {
        return std::nullopt;
    }
    return ask(expression, left(deadline));
}

bool DevToolsProbe::connect_to_page(std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    // The endpoint opens with the web engine, a while after the program starts.
    QNetworkReply* list = network_.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port_))));
    const bool answered = wait_until([&] { return list->isFinished(); }, left(deadline));
    const QByteArray body = answered ? list->readAll() : QByteArray();
    list->deleteLater();
    QString page_socket;
    const auto targets = nlohmann::json::parse(body.toStdString(), nullptr, false);
    if (targets.is_array()) {
        for (const auto& target : targets) {
            if (target.value("type", "") == "page" &&
                QString::fromStdString(target.value("url", "")).startsWith(local_page_prefix)) {
                page_socket = QString::fromStdString(target.value("webSocketDebuggerUrl", ""));
                break;
            }
        }
    }
    if (page_socket.isEmpty()) {
        return false;
    }
    socket_.open(QUrl(page_socket));
    return wait_until(
               [&] {
                   return socket_.state() == QAbstractSocket::ConnectedState ||
                          socket_.state() == QAbstractSocket::UnconnectedState;
               },
               left(deadline)) &&
           socket_.state() == QAbstractSocket::ConnectedState;
}

std::optional<nlohmann::json> DevToolsProbe::ask(const QString& expression,
                                                 std::chrono::milliseconds timeout) {
    const int id = next_id_++;
    const nlohmann::json request = {
        {"id", id},
        {"method", "Runtime.evaluate"},
        {"params", {{"expression", expression.toStdString()}, {"returnByValue", true}}}};
    socket_.sendTextMessage(QString::fromStdString(request.dump()));
    const bool answered = wait_until(
        [&] { return answers_.contains(id) || socket_.state() != QAbstractSocket::ConnectedState; },
        timeout);
    if (!answered || !answers_.contains(id)) {
        return std::nullopt;
    }
    const nlohmann::json answer = std::move(answers_[id]);
    answers_.erase(id);
    // A page between two documents answers with an error or an exception: ask again.
    const nlohmann::json outcome = answer.value("result", nlohmann::json::object());
    if (!outcome.is_object() || outcome.contains("exceptionDetails")) {
        return std::nullopt;
    }
    const nlohmann::json result = outcome.value("result", nlohmann::json::object());
    return result.is_object() && result.contains("value") ? std::optional(result["value"])
                                                          : std::nullopt;
}

} // namespace travalto::test
