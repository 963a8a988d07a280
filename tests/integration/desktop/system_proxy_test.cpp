// Behind a proxy, the program's own requests (the update check) go through it, as the
// web engine's do.
#include "support/desktop_program.h"

#include "support/wait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace travalto {
namespace {

using namespace std::chrono_literals;

// A tunnelling HTTP proxy on 127.0.0.1 that records the target of every CONNECT and
// takes every host name to this machine.
class TunnelProxy : public QObject {
public:
    TunnelProxy() {
        listener_.listen(QHostAddress::LocalHost, 0);
        connect(&listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = listener_.nextPendingConnection()) {
                connect(client, &QTcpSocket::readyRead, this, [this, client] { serve(client); });
            }
        });
    }
    quint16 port() const { return listener_.serverPort(); }
    const QStringList& targets() const { return targets_; }

private:
    void serve(QTcpSocket* client) {
        if (client->property("tunnel").isValid()) {
            return; // piped below
        }
        if (!client->canReadLine()) {
            return;
        }
        const QList<QByteArray> request = client->readLine().trimmed().split(' ');
        while (client->canReadLine() && client->readLine() != "\r\n") {
        }
        if (request.size() < 2 || request[0] != "CONNECT") {
            client->write("HTTP/1.1 405 Method Not Allowed\r\n\r\n");
            client->disconnectFromHost();
            return;
        }
        const QString target = QString::fromLatin1(request[1]);
        targets_ << target;
        auto* upstream = new QTcpSocket(client);
        client->setProperty("tunnel", true);
        connect(upstream, &QTcpSocket::connected, client,
                [client] { client->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
        connect(upstream, &QTcpSocket::readyRead, client,
                [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::readyRead, upstream,
                [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        upstream->connectToHost(QHostAddress(QHostAddress::LocalHost),
                                target.section(QLatin1Char(':'), -1).toUShort());
    }

    QTcpServer listener_;
    QStringList targets_;
};

TEST(SystemProxy, CarriesTheProgramsOwnUpdateCheck) {
    TunnelProxy proxy;
    ASSERT_NE(proxy.port(), 0);
    test::desktop_server->reset();
    // Qt never sends a loopback address through a proxy: the server gets a name that only
    // the proxy knows how to reach.
    const QString target = QStringLiteral("crm.travalto.test:%1").arg(test::desktop_server->port());
    const QString proxy_url = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port());
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("TRAVALTO_TEST_SERVER_ORIGIN"),
                 QStringLiteral("https://") + target);
    extra.insert(QStringLiteral("https_proxy"), proxy_url);
    extra.insert(QStringLiteral("no_proxy"), QString());
    // The web engine goes direct here, so every tunnel comes from the program's own requests.
    extra.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-proxy-server"));
    test::DesktopData data;
    test::DesktopProgram program(data, *test::desktop_server, extra);

    // The boot-time update check asks the server 4 s after the start.
    EXPECT_TRUE(test::wait_until([&] { return proxy.targets().contains(target); }, 60s))
        << proxy.targets().join(',').toStdString() << program.out().toStdString();
}

} // namespace
} // namespace travalto
