#include "update/fetch_update_info.h"

#include "config/app_config.h"
#include "update/http_get.h"
#include "update/http_status.h"
#include "update/update_endpoint.h"

namespace travalto {
namespace {

// The record is a few hundred bytes.
constexpr qint64 info_body_limit = 1 << 20;

} // namespace

QCoro::Task<Result<UpdateInfo>> fetch_update_info(const AppConfig& config, NetworkAccess network) {
    // Copied before the first suspension: the caller's record may not outlive it.
    const std::string current_version = config.version;
    const std::string address =
        expand_endpoint(config.update_info_endpoint, kUpdateTarget, kUpdateArch, current_version);
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid()) {
        co_return fail(url.errorString().toStdString());
    }

    const QByteArray accept = QByteArrayLiteral("*/*");
    auto request = http_get(std::move(network), url, accept,
                            {info_body_limit, "info.php response larger than 1 MiB"});
    auto response = co_await request;
    if (!response) {
        co_return response.failure();
    }
    const int status = response->status;
    if (status == 204) {
        co_return update_info_for_no_content(current_version);
    }
    if (!is_success(status)) {
        co_return fail("info.php HTTP " + status_text(status));
    }
    const QByteArray& body = response->body;
    co_return decode_update_info(
        std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
}

} // namespace travalto
