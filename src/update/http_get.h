#pragma once

#include "common/result.h"
#include "shell/network_access.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

namespace travalto {

struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// One GET on a client of its own, made by `network`: no cookie, no credential, no time-out.
// Redirects are followed at most 10 in a row and never from https to http.
// A response with any status is a value; a connection, TLS, redirect or
// read failure yields the client's own error text.
QCoro::Task<Result<HttpResponse>> http_get(NetworkAccess network, QUrl url, QByteArray accept);

} // namespace travalto
