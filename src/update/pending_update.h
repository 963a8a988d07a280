#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace travalto {

// The staged installer. Both fields are set together by a staging and are never cleared.
struct PendingUpdate {
    std::optional<std::filesystem::path> installer_path;
    std::optional<std::string> installer_version;
};

// The one shared record of the process. The lock is held only while the
// fields are read or replaced, never across a request, a write or a UI call.
class PendingUpdateCell {
public:
    PendingUpdate read() const {
        std::lock_guard lock(mutex_);
        return record_;
    }
    void replace(PendingUpdate record) {
        std::lock_guard lock(mutex_);
        record_ = std::move(record);
    }

private:
    mutable std::mutex mutex_;
    PendingUpdate record_;
};

} // namespace travalto
