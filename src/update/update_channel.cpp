/*
 * Asks the update server for a newer release and brings its installer to disk, where the file gets
 * its final name only after its signature has been verified. Both coroutines work on copies of the
 * channel's members, so nothing they await depends on the channel itself. During a download each
 * chunk goes to a staging file and, where the signature allows it, into a running hash. The steps
 * after the transfer have a fixed order: status, close, callback, signature, commit. Every failure
 * returns before the commit.
 */
#include "update/update_channel.h"

#include "config/app_config.h"
#include "update/http_get.h"
#include "update/http_status.h"
#include "update/minisign.h"
#include "update/staging_file.h"
#include "update/update_endpoint.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <span>

namespace travalto {
namespace {

// A manifest is a few kilobytes; an installer a few tens of megabytes.
constexpr qint64 manifest_body_limit = 1 << 20;
// 1073741824 bytes, the 1 GiB that the failure text in download() spells out; a new limit needs a
// new text.
constexpr qint64 installer_body_limit = qint64(1) << 30;

// The view borrows the bytes, so it is valid only while the array lives unchanged.
std::string_view as_view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Goes through UTF-16 so that names with accents do not depend on the platform's narrow encoding.
QString to_qstring(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// A legacy signature covers the whole file: it is read through a mapping,
// not copied into memory.
Result<void> verify_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                         const std::filesystem::path& path) {
    QFile file(to_qstring(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(file.errorString().toStdString());
    }
    const qint64 size = file.size();
    // Zero bytes cannot be mapped, so an empty file is checked as an empty message and the
    // signature decides.
    if (size == 0) {
        return verify_minisign(key, signature, {});
    }
    const uchar* mapped = file.map(0, size);
    if (mapped == nullptr) {
        return fail(file.errorString().toStdString());
    }
    auto verified =
        verify_minisign(key, signature, std::span(mapped, static_cast<std::size_t>(size)));
    // The result is kept in a local so that the mapping lasts until the check has finished reading
    // it.
    file.unmap(const_cast<uchar*>(mapped));
    return verified;
}

} // namespace

Result<UpdateChannel> UpdateChannel::from_config(const AppConfig& config, NetworkAccess network) {
    // The placeholders are filled first, so that the scheme check and the URL parser both judge
    // the address that will really be requested.
    const std::string address =
        expand_endpoint(config.update_endpoint, kUpdateTarget, kUpdateArch, config.version);
    if (auto secure = check_endpoint_is_https(address); !secure) {
        return secure.failure();
    }
    // Strict mode reports a malformed address where the tolerant default would try to repair it.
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
    auto request = http_get(network, endpoint, accept,
                            {manifest_body_limit, "The release JSON from the remote is larger "
                                                  "than 1 MiB"});
    auto response = co_await request;
    if (!response) {
        co_return response.failure();
    }
    // 204 belongs to the 2xx class but has no body, so it must be handled before the body is
    // decoded as a manifest.
    if (response->status == 204) {
        co_return std::optional<Release>();
    }
    if (!is_success(response->status)) {
        co_return fail("Could not fetch a valid release JSON from the remote");
    }
    // No installation here records the kind of installer that produced it.
    co_return release_from_manifest(as_view(response->body), current_version, std::nullopt);
}

QCoro::Task<Result<void>> UpdateChannel::download(Release release, std::filesystem::path target,
                                                  std::function<void()> on_downloaded) const {
    const NetworkAccess network = network_;
    const std::string public_key = public_key_;

    const QUrl url(QString::fromStdString(release.url), QUrl::StrictMode);
    if (!url.isValid()) {
        co_return fail(url.errorString().toStdString());
    }
    if (auto secure = check_download_is_https(release.url); !secure) {
        co_return secure.failure();
    }
    // Decoding failures are reported once the download is in, as any other
    // signature failure; the algorithm only says whether to hash on the way.
    const auto key = parse_minisign_public_key(public_key);
    const auto signature = parse_minisign_signature(release.signature);
    // When the signature cannot be decoded this is true and the hash is computed for nothing: the
    // signature's failure is returned before the digest is used. A false value therefore implies a
    // decoded signature.
    const bool prehashed = !signature || signature->algorithm == MinisignAlgorithm::Prehashed;

    auto created = StagingFile::create(target);
    if (!created) {
        co_return created.failure();
    }
    StagingFile file = std::move(*created);
    MinisignPrehash prehash;
    // `file` and `prehash` are captured by reference; they live in the coroutine's frame, which
    // survives the suspension while chunks arrive. A failed write is handed back to the stream as
    // the chunk's result.
    BodyChunks take = [&file, &prehash, prehashed](std::span<const std::uint8_t> bytes) {
        if (prehashed) {
            prehash.update(bytes);
        }
        return file.write(bytes);
    };
    const QByteArray accept = QByteArrayLiteral("application/octet-stream");
    // Tasks and futures are named: GCC 12 destroys the temporaries of a
    // co_await expression twice.
    auto request = http_stream(
        network, url, accept,
        {installer_body_limit, "Download request failed: the installer is larger than 1 GiB"},
        std::move(take));
    auto status = co_await request;
    if (!status) {
        co_return status.failure();
    }
    if (!is_success(*status)) {
        co_return fail("Download request failed with status: " + status_text(*status));
    }
    // Closing comes first because verify_file() opens the same file again by its path, and because
    // a failed close must not be announced as a finished download.
    if (auto closed = file.close(); !closed) {
        co_return closed.failure();
    }
    // Calling an empty std::function would throw. The callback marks the end of the transfer, not
    // an accepted installer: the signature is still unchecked here.
    if (on_downloaded) {
        on_downloaded();
    }

    if (!key) {
        co_return key.failure();
    }
    if (!signature) {
        co_return signature.failure();
    }
    if (prehashed) {
        if (auto verified = verify_minisign_prehashed(*key, *signature, prehash.finish());
            !verified) {
            co_return verified.failure();
        }
    } else {
        // The worker gets its own copies of the key, signature and path, while `file` stays in the
        // suspended frame.
        auto check = [key = *key, signature = *signature, path = file.temporary_path()] {
            return verify_file(key, signature, path);
        };
        QFuture<Result<void>> checking = QtConcurrent::run(std::move(check));
        const Result<void> verified = co_await checking;
        if (!verified) {
            co_return verified.failure();
        }
    }
    co_return file.commit();
}

} // namespace travalto
