#include "shell/access.h"

#include "core/shell.h"
#include "shell/web_host.h"

#include <algorithm>

namespace travalto {

namespace {

int default_port(const QString& scheme) {
    if (scheme == QLatin1String("https")) {
        return 443;
    }
    if (scheme == QLatin1String("http")) {
        return 80;
    }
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
    origin += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (const int port = url.port(); port != -1 && port != default_port(scheme)) {
        origin += QLatin1Char(':') + QString::number(port);
    }
    return origin;
}

QString crm_origin(const Shell& shell) {
    return url_origin(QUrl(QString::fromStdString(shell.config().server_origin)));
}

QStringList bridge_origins(const Shell& shell) {
    QStringList origins{WebHost::local_origin()};
    if (const QString crm = crm_origin(shell); crm != QLatin1String("null")) {
        origins.append(crm);
    }
    return origins;
}

Result<void> check_page_operation(const QString& operation, const QString& window_label,
                                  const QString& page_origin,
                                  const std::vector<std::string>& capability_windows) {
    const std::string label = window_label.toStdString();
    if (std::find(capability_windows.begin(), capability_windows.end(), label) ==
        capability_windows.end()) {
        return fail(QStringLiteral("Operation %1 not allowed on window %2")
                        .arg(operation, window_label)
                        .toStdString());
    }
    if (page_origin != WebHost::local_origin()) {
        return fail(QStringLiteral("Operation %1 not allowed from origin %2")
                        .arg(operation, page_origin)
                        .toStdString());
    }
    return {};
}

Result<void> check_command_origin(const QString& command, const QString& page_origin,
                                  const QString& server_origin) {
    const bool opaque = page_origin == QLatin1String("null");
    if (!opaque && (page_origin == WebHost::local_origin() || page_origin == server_origin)) {
        return {};
    }
    return fail(QStringLiteral("Command %1 not allowed from origin %2")
                    .arg(command, page_origin)
                    .toStdString());
}

} // namespace travalto
