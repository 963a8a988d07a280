#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QWebSocket>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <vector>

namespace travalto::test {

// A port no one listens on, below the kernel's ephemeral range (32768 and up), so that no
// outgoing connection takes it between this check and the engine's bind.
quint16 unused_local_port();

// A page of a Chromium-based engine as its DevTools endpoint lists it.
struct DevToolsTarget {
    QString id;
    QString url;
    QString socket; // the page's own DevTools WebSocket
};

// The DevTools endpoint of a web engine on 127.0.0.1: Qt WebEngine opens it when the process
// runs with QTWEBENGINE_REMOTE_DEBUGGING, Chromium with --remote-debugging-port.
class DevToolsEndpoint {
public:
    explicit DevToolsEndpoint(quint16 port);
    DevToolsEndpoint(const DevToolsEndpoint&) = delete;
    DevToolsEndpoint& operator=(const DevToolsEndpoint&) = delete;

    quint16 port() const { return port_; }
    // The pages it lists now; nothing while the endpoint is not up yet.
    std::vector<DevToolsTarget> pages(std::chrono::milliseconds timeout);

private:
    quint16 port_;
    QNetworkAccessManager network_;
};

// One page, driven through its DevTools WebSocket; the connection follows the page across
// its navigations.
class DevToolsPage {
public:
    DevToolsPage();
    DevToolsPage(const DevToolsPage&) = delete;
    DevToolsPage& operator=(const DevToolsPage&) = delete;

    bool connect(const DevToolsTarget& target, std::chrono::milliseconds timeout);
    bool connected() const;
    void disconnect();
    // The value of a JavaScript expression (a promise is awaited); nullopt on a time-out, an
    // exception, or while the page is between two documents.
    std::optional<nlohmann::json> evaluate(const QString& expression,
                                           std::chrono::milliseconds timeout);
    // Why the last evaluate() gave nullopt, for a failure's message.
    const std::string& failure() const { return failure_; }

private:
    QWebSocket socket_;
    int next_id_ = 1;
    int awaited_ = 0; // the id of the answer being waited for, 0 when none
    std::optional<nlohmann::json> answer_;
    std::string failure_;
};

} // namespace travalto::test
