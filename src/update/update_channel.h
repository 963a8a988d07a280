#pragma once

#include "common/result.h"
#include "core/network_access.h"
#include "update/release_manifest.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace travalto {

struct AppConfig;

// The signed-update channel: the release manifest exchange with the update
// server and the verified download of the installer.
class UpdateChannel {
public:
    // Fails when the configured endpoint cannot be used (not https, not a URL).
    static Result<UpdateChannel> from_config(const AppConfig& config, NetworkAccess network);

    // Nothing when the server has no release newer than the running version.
    QCoro::Task<Result<std::optional<Release>>> check() const;

    // Streams the installer into a new file beside `target` as it arrives
    // (hashing it for a pre-hashed signature), runs `on_downloaded` once the
    // last byte is in, checks the signature (a legacy one over the file
    // mapped into memory, on a worker thread) and only then renames the file
    // to `target`. On any failure nothing is left: `target` is untouched.
    QCoro::Task<Result<void>> download(Release release, std::filesystem::path target,
                                       std::function<void()> on_downloaded) const;

private:
    UpdateChannel(NetworkAccess network, QUrl endpoint, std::string public_key,
                  std::string current_version)
        : network_(std::move(network))
        , endpoint_(std::move(endpoint))
        , public_key_(std::move(public_key))
        , current_version_(std::move(current_version)) {}

    NetworkAccess network_;
    QUrl endpoint_;
    std::string public_key_;
    std::string current_version_;
};

} // namespace travalto
