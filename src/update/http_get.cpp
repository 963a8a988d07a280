#include "update/http_get.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace travalto {
namespace {

constexpr int max_redirects = 10;

// Errors that Qt derives from an HTTP status: the response itself is the answer.
bool is_status_error(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

} // namespace

QCoro::Task<Result<HttpResponse>> http_get(NetworkAccess network, QUrl url, QByteArray accept) {
    const std::unique_ptr<QNetworkAccessManager> client = network();
    client->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(max_redirects);
    request.setRawHeader("Accept", accept);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);

    std::unique_ptr<QNetworkReply> reply(client->get(request));
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (!status.isValid() || (error != QNetworkReply::NoError && !is_status_error(error))) {
        co_return fail(reply->errorString().toStdString());
    }
    co_return HttpResponse{status.toInt(), reply->readAll()};
}

} // namespace travalto
