#include "update/update_channel.h"

#include "config/app_config.h"
#include "update/http_get.h"
#include "update/http_status.h"
#include "update/minisign.h"
#include "update/update_endpoint.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <span>

namespace travalto {
namespace {

std::string_view as_view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

Result<void> verify_installer(const std::string& public_key, const std::string& signature,
                              const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return verify_minisign(
        public_key, signature,
        std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes.size())));
}

} // namespace

Result<UpdateChannel> UpdateChannel::from_config(const AppConfig& config, NetworkAccess network) {
    const std::string address =
        expand_endpoint(config.update_endpoint, kUpdateTarget, kUpdateArch, config.version);
    if (auto secure = check_endpoint_is_https(address); !secure) {
        return secure.failure();
    }
    const QUrl endpoint(QString::fromStdString(address), QUrl::StrictMode);
    if (!endpoint.isValid()) {
        return fail(endpoint.errorString().toStdString());
    }
    return UpdateChannel(std::move(network), endpoint, config.update_pubkey, config.version);
}

QCoro::Task<Result<std::optional<Release>>> UpdateChannel::check() const {
    // Members are copied: the channel may be gone before the answer arrives.
    const NetworkAccess network = network_;
    const QUrl endpoint = endpoint_;
    const std::string current_version = current_version_;

    const QByteArray accept = QByteArrayLiteral("application/json");
    auto request = http_get(network, endpoint, accept);
    auto response = co_await request;
    if (!response) {
        co_return response.failure();
    }
    if (response->status == 204) {
        co_return std::optional<Release>();
    }
    if (response->status < 200 || response->status > 299) {
        co_return fail("Could not fetch a valid release JSON from the remote");
    }
    // No installation here records the kind of installer that produced it.
    co_return release_from_manifest(as_view(response->body), current_version, std::nullopt);
}

QCoro::Task<Result<QByteArray>> UpdateChannel::download(Release release,
                                                        std::function<void()> on_downloaded) const {
    const NetworkAccess network = network_;
    const std::string public_key = public_key_;

    const QUrl url(QString::fromStdString(release.url), QUrl::StrictMode);
    if (!url.isValid()) {
        co_return fail(url.errorString().toStdString());
    }
    const QByteArray accept = QByteArrayLiteral("application/octet-stream");
    auto request = http_get(network, url, accept);
    auto response = co_await request;
    if (!response) {
        co_return response.failure();
    }
    if (response->status < 200 || response->status > 299) {
        co_return fail("Download request failed with status: " + status_text(response->status));
    }
    if (on_downloaded) {
        on_downloaded();
    }
    QByteArray bytes = std::move(response->body);
    const std::string signature = release.signature;
    auto check = [public_key, signature, bytes] {
        return verify_installer(public_key, signature, bytes);
    };
    // Tasks and futures are named: GCC 12 destroys the temporaries of a
    // co_await expression twice.
    QFuture<Result<void>> checking = QtConcurrent::run(std::move(check));
    const Result<void> verified = co_await checking;
    if (!verified) {
        co_return verified.failure();
    }
    co_return bytes;
}

} // namespace travalto
