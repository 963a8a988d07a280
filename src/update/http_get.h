#pragma once

#include "common/result.h"
#include "core/network_access.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace travalto {

// The most a response body may hold, and the failure text when it holds more.
struct BodyLimit {
    qint64 max_bytes = 0;
    std::string refusal;
};

struct HttpResponse {
    int status = 0;
    QByteArray body; // empty unless the status is 2xx
};

// Takes a 2xx body piece by piece as it arrives; a failure ends the transfer
// with its text.
using BodyChunks = std::function<Result<void>(std::span<const std::uint8_t>)>;

// One GET on a client of its own, made by `network`: no cookie, no credential, no time-out.
// Redirects are followed at most 10 in a row and never from https to http.
//
// Once a status line is in, the status is the answer, whatever the client
// makes of it; a non-2xx body is not read. A 2xx body larger than `limit`
// is refused with its text: at once when its Content-Length says so, else as
// soon as it grows past the limit. A connection, TLS, redirect or read
// failure yields the client's own error text.
QCoro::Task<Result<HttpResponse>> http_get(NetworkAccess network, QUrl url, QByteArray accept,
                                           BodyLimit limit);

// The same GET, handing a 2xx body to `chunks` as it arrives instead of
// holding it: memory stays bounded whatever its size. Yields the status.
QCoro::Task<Result<int>> http_stream(NetworkAccess network, QUrl url, QByteArray accept,
                                     BodyLimit limit, BodyChunks chunks);

} // namespace travalto
