/*
 * Reduces a URL to an origin string that callers can compare with plain equality.
 */
#include "shell/origin.h"

namespace travalto {

namespace {

int default_port(const QString& scheme) {
    if (scheme == QLatin1String("https")) {
        return 443;
    }
    if (scheme == QLatin1String("http")) {
        return 80;
    }
    // No known default: an explicit port of such a scheme is kept in the origin.
    return -1;
}

} // namespace

QString url_origin(const QUrl& url) {
    const QString host = url.host(QUrl::FullyEncoded);
    if (!url.isValid() || host.isEmpty()) {
        return QStringLiteral("null");
    }
    const QString scheme = url.scheme().toLower();
    QString origin = scheme + QStringLiteral("://");
    // QUrl returns an IPv6 host without its brackets: ::1 with port 8443 is written [::1]:8443.
    origin += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (const int port = url.port(); port != -1 && port != default_port(scheme)) {
        origin += QLatin1Char(':') + QString::number(port);
    }
    return origin;
}

} // namespace travalto
