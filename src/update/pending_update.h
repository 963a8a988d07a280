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

// The one record of the process, kept as the shell's state and shared by the update flows, the
// tray menu and the commands. Only the main thread reads or replaces it.
class PendingUpdateCell {
public:
    PendingUpdate read() const { return record_; }
    void replace(PendingUpdate record) { record_ = std::move(record); }

private:
    PendingUpdate record_;
};

} // namespace travalto
