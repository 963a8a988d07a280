// One HTTPS GET through Qt Network, as the update flows make it: prints the TLS backend in use,
// then the status or the client's error text.
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    if (argc != 2) {
        std::fputs("usage: https_probe <url>\n", stderr);
        return 2;
    }
    std::printf("backend: %s\n", qPrintable(QSslSocket::activeBackend()));
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QString::fromLocal8Bit(argv[1]))));
    QObject::connect(reply, &QNetworkReply::finished, &qt, [reply] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            std::printf("status: %d\n", status.toInt());
        } else {
            std::printf("error: %s\n", qPrintable(reply->errorString()));
        }
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
