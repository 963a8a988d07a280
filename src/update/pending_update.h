#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace travalto {

// The staged installer. Both fields are set together by a staging and are never cleared.
struct PendingUpdate {
    std::optional<std::filesystem::path> installer_path;
    std::optional<std::string> installer_version;
};

} // namespace travalto
