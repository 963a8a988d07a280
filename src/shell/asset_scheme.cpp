#include "shell/asset_scheme.h"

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

} // namespace

void register_asset_scheme() {
    QWebEngineUrlScheme scheme(asset_scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(asset_host)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const auto found = assets_.find(url.path());
    if (found == assets_.end()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(found->second);
    body->open(QIODevice::ReadOnly);
    job->reply(content_type_of(found->first), body);
}

} // namespace travalto
