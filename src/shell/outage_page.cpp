#include "shell/outage_page.h"

#include "shell/access.h"
#include "shell/web_host.h"

#include <QFile>
#include <QUrlQuery>
#include <QWebEngineLoadingInfo>

namespace travalto {

namespace {

const QString page_path = QStringLiteral("/hors-connexion.html");
const QString retry_key = QStringLiteral("reessayer");

// The page's word for the engine's error, by the net error's name ("net::ERR_CONNECTION_REFUSED").
QString cause_of(const QWebEngineLoadingInfo& failed_load) {
    const QString error = failed_load.errorString();
    const auto names = [&error](std::initializer_list<const char*> parts) {
        for (const char* part : parts) {
            if (error.contains(QLatin1String(part))) {
                return true;
            }
        }
        return false;
    };
    if (failed_load.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain ||
        names({"_SSL_", "_CERT_"})) {
        return QStringLiteral("tls");
    }
    if (failed_load.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain ||
        names({"NAME_NOT_RESOLVED", "NAME_RESOLUTION_FAILED"})) {
        return QStringLiteral("dns");
    }
    if (names({"CONNECTION_REFUSED"})) {
        return QStringLiteral("refus");
    }
    if (names({"INTERNET_DISCONNECTED", "ADDRESS_UNREACHABLE", "NETWORK_CHANGED",
               "NETWORK_ACCESS_DENIED"})) {
        return QStringLiteral("reseau");
    }
    return QStringLiteral("delai");
}

} // namespace

QUrl outage_page_url(const QWebEngineLoadingInfo& failed_load) {
    QUrl url(WebHost::local_origin() + page_path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("cause"), cause_of(failed_load));
    url.setQuery(query);
    return url;
}

bool is_outage_page(const QUrl& url) {
    return url_origin(url) == WebHost::local_origin() && url.path() == page_path;
}

bool asks_for_retry(const QWebEngineLoadingInfo& load) {
    return load.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !load.isErrorPage() &&
           is_outage_page(load.url()) && QUrlQuery(load.url()).hasQueryItem(retry_key);
}

QByteArray shell_page(const QString& path) {
    if (path != page_path) {
        return {};
    }
    QFile file(QStringLiteral(":/travalto/pages") + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace travalto
