#include "update/http_get.h"

#include "update/http_status.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>
#include <optional>

namespace travalto {
namespace {

constexpr int max_redirects = 10;
// What the client may hold between two reads; the body is read as it comes.
constexpr qint64 read_buffer_size = 1 << 20;
constexpr qint64 read_chunk_size = 256 * 1024;

// A 3xx answer with a Location is a hop that the client follows or refuses.
bool is_redirect(const QNetworkReply& reply, int status) {
    return status >= 300 && status <= 399 && reply.hasRawHeader("Location");
}

bool is_redirect_failure(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::InsecureRedirectError ||
           error == QNetworkReply::TooManyRedirectsError;
}

std::optional<int> status_of(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return std::nullopt;
    }
    return status.toInt();
}

// The client and its reply may still be inside their own signals when the
// transfer's coroutine ends: they go once control is back in the event loop.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// One transfer's state, shared by the reply's signal handlers.
class Transfer {
public:
    Transfer(QNetworkReply* reply, BodyLimit limit, BodyChunks chunks)
        : reply_(reply)
        , limit_(std::move(limit))
        , chunks_(std::move(chunks)) {}

    // The head of an answer is in: stop early when it alone decides.
    void on_head() {
        const auto status = status_of(*reply_);
        if (!status || is_redirect(*reply_, *status) || stopping_) {
            return;
        }
        if (!is_success(*status)) {
            stop(std::nullopt); // the status is the answer; its body is not needed
            return;
        }
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit_.max_bytes) {
            stop(fail(limit_.refusal));
        }
    }

    void on_data() {
        const auto status = status_of(*reply_);
        // Anything but a 2xx body, or what still comes once stopped, is dropped.
        const bool wanted = status && is_success(*status);
        while (reply_->bytesAvailable() > 0) {
            const QByteArray chunk = reply_->read(read_chunk_size);
            if (chunk.isEmpty()) {
                return;
            }
            if (!wanted || stopping_) {
                continue;
            }
            received_ += chunk.size();
            if (received_ > limit_.max_bytes) {
                stop(fail(limit_.refusal));
                continue;
            }
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.constData());
            auto taken = chunks_(std::span(bytes, static_cast<std::size_t>(chunk.size())));
            if (!taken) {
                stop(taken.failure());
            }
        }
    }

    Result<int> outcome() const {
        if (refusal_) {
            return *refusal_;
        }
        const QNetworkReply::NetworkError error = reply_->error();
        const auto status = status_of(*reply_);
        if (!status || is_redirect_failure(error) ||
            (error != QNetworkReply::NoError && is_redirect(*reply_, *status))) {
            return fail(reply_->errorString().toStdString());
        }
        if (is_success(*status) && error != QNetworkReply::NoError) {
            return fail(reply_->errorString().toStdString()); // the body was cut short
        }
        return *status;
    }

private:
    // Aborting from inside one of the reply's signals would end the awaiting
    // coroutine there: the abort waits for the event loop, and whatever still
    // arrives meanwhile is dropped.
    void stop(std::optional<Failure> refusal) {
        stopping_ = true;
        refusal_ = std::move(refusal);
        QMetaObject::invokeMethod(
            reply_, [reply = QPointer<QNetworkReply>(reply_)] { reply->abort(); },
            Qt::QueuedConnection);
    }

    QNetworkReply* reply_;
    BodyLimit limit_;
    BodyChunks chunks_;
    qint64 received_ = 0;
    bool stopping_ = false;
    std::optional<Failure> refusal_;
};

QNetworkRequest plain_request(const QUrl& url, const QByteArray& accept) {
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(max_redirects);
    request.setRawHeader("Accept", accept);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return request;
}

} // namespace

QCoro::Task<Result<int>> http_stream(NetworkAccess network, QUrl url, QByteArray accept,
                                     BodyLimit limit, BodyChunks chunks) {
    std::unique_ptr<QNetworkAccessManager, DeleteLater> client(network().release());
    client->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // A child of the client: it goes with it.
    QNetworkReply* reply = client->get(plain_request(url, accept));
    reply->setReadBufferSize(read_buffer_size);

    Transfer transfer(reply, std::move(limit), std::move(chunks));
    // Receives the signals for as long as this frame lives.
    QObject receiver;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &receiver,
                     [&transfer] { transfer.on_head(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &receiver,
                     [&transfer] { transfer.on_data(); });
    if (!reply->isFinished()) {
        // Named, as tasks are: GCC 12 destroys the temporaries of a co_await expression twice.
        auto finished = qCoro(reply, &QNetworkReply::finished);
        co_await finished;
    }
    transfer.on_data();
    co_return transfer.outcome();
}

QCoro::Task<Result<HttpResponse>> http_get(NetworkAccess network, QUrl url, QByteArray accept,
                                           BodyLimit limit) {
    QByteArray body;
    BodyChunks collect = [&body](std::span<const std::uint8_t> bytes) -> Result<void> {
        body.append(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
        return {};
    };
    // Tasks are named: GCC 12 destroys the temporaries of a co_await
    // expression twice.
    auto streaming = http_stream(std::move(network), std::move(url), std::move(accept),
                                 std::move(limit), std::move(collect));
    auto status = co_await streaming;
    if (!status) {
        co_return status.failure();
    }
    co_return HttpResponse{*status, std::move(body)};
}

} // namespace travalto
