#include "logging/log_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace travalto {

namespace {

Failure os_failure(std::string_view what, const std::filesystem::path& path, int error) {
    return fail(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

} // namespace

Result<LogFile> LogFile::open(std::filesystem::path path, std::uint64_t max_bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return fail("cannot create " + path.parent_path().string() + ": " + error.message());
    }
    LogFile file(std::move(path), max_bytes);
    if (auto opened = file.open_for_append(); !opened) {
        return opened.failure();
    }
    if (file.size_ >= max_bytes) {
        if (auto restarted = file.restart(); !restarted) {
            return restarted.failure();
        }
    }
    return file;
}

Result<void> LogFile::open_for_append() {
    file_.reset(std::fopen(path_.string().c_str(), "ab"));
    if (!file_) {
        return os_failure("cannot open", path_, errno);
    }
    // Unbuffered, so that a failed write never leaves half a line to be flushed later.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    if (std::fseek(file_.get(), 0, SEEK_END) != 0) {
        return os_failure("cannot seek", path_, errno);
    }
    const long end = std::ftell(file_.get());
    size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    return {};
}

Result<void> LogFile::restart() {
    file_.reset();
    std::error_code error;
    std::filesystem::remove(path_, error);
    if (error) {
        return fail("cannot delete " + path_.string() + ": " + error.message());
    }
    if (auto opened = open_for_append(); !opened) {
        return opened;
    }
    size_ = 0;
    return {};
}

Result<void> LogFile::append(std::string_view line) {
    if (size_ != 0 && size_ + line.size() > max_bytes_) {
        if (auto restarted = restart(); !restarted) {
            return restarted;
        }
    }
    if (!file_) {
        return fail("log file " + path_.string() + " is not open");
    }
    const std::size_t written = std::fwrite(line.data(), 1, line.size(), file_.get());
    size_ += written;
    if (written != line.size()) {
        const int error = errno;
        std::clearerr(file_.get());
        return os_failure("cannot write", path_, error);
    }
    return {};
}

} // namespace travalto
