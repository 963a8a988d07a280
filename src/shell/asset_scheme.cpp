#include "shell/asset_scheme.h"

#include "logging/log.h"
#include "shell/access.h"
#include "shell/outage_page.h"
#include "shell/web_host.h"

#include <QBuffer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace travalto {

namespace {

QByteArray content_type_of(const QString& path) {
    if (path.endsWith(QLatin1String(".html"))) {
        return "text/html; charset=utf-8";
    }
    if (path.endsWith(QLatin1String(".js"))) {
        return "text/javascript; charset=utf-8";
    }
    if (path.endsWith(QLatin1String(".css"))) {
        return "text/css; charset=utf-8";
    }
    if (path.endsWith(QLatin1String(".png"))) {
        return "image/png";
    }
    return "application/octet-stream";
}

// The engine gives no initiator for a navigation the program starts (QWebEnginePage::load, and
// the history entries it made), the serialised origin of the page otherwise ("null" for an
// opaque one).
bool may_read(const QUrl& initiator) {
    return initiator.isEmpty() || url_origin(initiator) == WebHost::local_origin();
}

} // namespace

void register_asset_scheme() {
    QWebEngineUrlScheme scheme(asset_scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Not CORS-enabled: no page of another origin may read the program's pages.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (const QUrl initiator = job->initiator(); !may_read(initiator)) {
        log_page_warn(QStringLiteral("Adresse %1 refusée pour l'origine %2")
                          .arg(url.toString(), url_origin(initiator)));
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(asset_host)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const auto found = assets_.find(url.path());
    const QByteArray content = found != assets_.end() ? found->second : shell_page(url.path());
    if (found == assets_.end() && content.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(content);
    body->open(QIODevice::ReadOnly);
    job->reply(content_type_of(url.path()), body);
}

} // namespace travalto
