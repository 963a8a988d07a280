#include "logging/log_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace travalto {

namespace {

// Paths in messages are UTF-8 on every system; on Windows path::string() would go through
// the ANSI code page, which cannot hold every user name.
std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

Failure os_failure(std::string_view what, const std::filesystem::path& path, int error) {
    return fail(std::string(what) + " " + path_text(path) + ": " + std::strerror(error));
}

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wide(mode, mode + std::strlen(mode));
    return ::_wfopen(path.c_str(), wide.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// Read as well where the file can be read: its last byte says whether its last line is whole.
std::FILE* open_append(const std::filesystem::path& path) {
    if (std::FILE* file = open_file(path, "a+b")) {
        return file;
    }
    return open_file(path, "ab");
}

int truncate_to(std::FILE* file, std::uint64_t size) {
#ifdef _WIN32
    return ::_chsize_s(::_fileno(file), static_cast<long long>(size)) == 0 ? 0 : -1;
#else
    return ::ftruncate(::fileno(file), static_cast<off_t>(size));
#endif
}

} // namespace

Result<LogFile> LogFile::open(std::filesystem::path path, std::uint64_t max_bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return fail("cannot create " + path_text(path.parent_path()) + ": " + error.message());
    }
    LogFile file(std::move(path), max_bytes);
    if (auto opened = file.open_for_append(); !opened) {
        return opened.failure();
    }
    if (file.size_ >= max_bytes) {
        if (auto restarted = file.restart(); !restarted) {
            return restarted.failure();
        }
    } else if (auto mended = file.end_last_line(); !mended) {
        return mended.failure();
    }
    return file;
}

Result<void> LogFile::open_for_append() {
    file_.reset(open_append(path_));
    if (!file_) {
        return os_failure("cannot open", path_, errno);
    }
    // Unbuffered, so that a failed write never leaves half a line to be flushed later.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    // The initial position of a stream in append mode varies between systems, so it is moved to
    // the end before ftell reads the existing length.
    if (std::fseek(file_.get(), 0, SEEK_END) != 0) {
        return os_failure("cannot seek", path_, errno);
    }
    const long end = std::ftell(file_.get());
    size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    return {};
}

// A run that was killed in the middle of a line leaves it without its LF: the first line of
// this run starts on a line of its own. The LF counts in the size like any line.
Result<void> LogFile::end_last_line() {
    if (size_ == 0) {
        return {};
    }
    if (std::fseek(file_.get(), -1, SEEK_END) != 0) {
        return os_failure("cannot seek", path_, errno);
    }
    // EOF where the file could only be opened for writing: the line is then left as it is.
    const int last = std::fgetc(file_.get());
    std::clearerr(file_.get());
    // Appending writes at the end wherever the position is, after a seek between the two.
    if (std::fseek(file_.get(), 0, SEEK_END) != 0) {
        return os_failure("cannot seek", path_, errno);
    }
    if (last == '\n' || last == EOF) {
        return {};
    }
    return append("\n");
}

Result<void> LogFile::restart() {
    // Closed before the removal, since Windows refuses to delete a file that is held open this
    // way. If a later step fails, file_ stays null and size_ keeps its old value, so the next line
    // that does not fit tries the restart again.
    file_.reset();
    std::error_code error;
    // A file that is already gone is not an error here.
    std::filesystem::remove(path_, error);
    if (error) {
        return fail("cannot delete " + path_text(path_) + ": " + error.message());
    }
    if (auto opened = open_for_append(); !opened) {
        return opened;
    }
    size_ = 0;
    return {};
}

Result<void> LogFile::append(std::string_view line) {
    // With a maximum of 100 and 90 bytes held, a line of 10 still fits and one of 11 restarts the
    // file. An empty file takes a line of any length, as restarting could not make more room.
    if (size_ != 0 && size_ + line.size() > max_bytes_) {
        if (auto restarted = restart(); !restarted) {
            return restarted;
        }
    }
    // Reached after a failed restart, by lines short enough not to trigger another one.
    if (!file_) {
        return fail("log file " + path_text(path_) + " is not open");
    }
    const std::size_t written = std::fwrite(line.data(), 1, line.size(), file_.get());
    if (written != line.size()) {
        // Saved at once, because the calls below may overwrite errno.
        const int error = errno;
        std::clearerr(file_.get());
        // A line is written whole or not at all: the next one must not be glued onto a piece.
        if (written != 0 && truncate_to(file_.get(), size_) != 0) {
            // The piece is still in the file, so it counts towards the size.
            size_ += written;
            return fail("cannot write " + path_text(path_) + ": " + std::strerror(error) +
                        ", and cannot remove the partial line: " + std::strerror(errno));
        }
        return os_failure("cannot write", path_, error);
    }
    size_ += written;
    return {};
}

} // namespace travalto
