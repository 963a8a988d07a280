#include "update/staging_file.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace travalto {
namespace {

constexpr int kNameAttempts = 16;

std::string errno_text(int error) {
    return std::generic_category().message(error);
}

// ".<16 hex digits>" after the final name.
std::filesystem::path random_sibling(const std::filesystem::path& final_path) {
    std::array<unsigned char, 8> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::array<char, 2 * bytes.size() + 2> name{'.'};
    sodium_bin2hex(name.data() + 1, name.size() - 1, bytes.data(), bytes.size());
    std::filesystem::path sibling = final_path;
    sibling += name.data();
    return sibling;
}

#ifdef _WIN32

int open_exclusive(const std::filesystem::path& path) {
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

// At most INT_MAX bytes per call.
long long write_some(int fd, const std::uint8_t* data, std::size_t size) {
    const auto chunk = static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
    return _write(fd, data, chunk);
}

int close_file(int fd) {
    return _close(fd);
}

void remove_file(const std::filesystem::path& path) {
    _wunlink(path.c_str());
}

Result<void> make_executable(int) {
    return {}; // Windows runs a file by its name, not by a mode bit.
}

Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return fail(std::system_category().message(static_cast<int>(GetLastError())));
    }
    return {};
}

#else

int open_exclusive(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

long long write_some(int fd, const std::uint8_t* data, std::size_t size) {
    return ::write(fd, data, size);
}

int close_file(int fd) {
    return ::close(fd);
}

void remove_file(const std::filesystem::path& path) {
    ::unlink(path.c_str());
}

Result<void> make_executable(int fd) {
    if (::fchmod(fd, 0700) != 0) {
        return fail(errno_text(errno));
    }
    return {};
}

// rename(2) replaces a link at `to` with the file; it never writes through it.
Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return fail(errno_text(errno));
    }
    return {};
}

#endif

} // namespace

Result<StagingFile> StagingFile::create(const std::filesystem::path& final_path) {
    if (sodium_init() < 0) {
        return fail("no source of random numbers");
    }
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::filesystem::path temporary = random_sibling(final_path);
        const int fd = open_exclusive(temporary);
        if (fd >= 0) {
            StagingFile file(fd, std::move(temporary), final_path);
            // Set on the open file, so the mode does not depend on the umask.
            if (auto executable = make_executable(fd); !executable) {
                return executable.failure();
            }
            return file;
        }
        error = errno;
        if (error != EEXIST) {
            break;
        }
    }
    return fail(errno_text(error));
}

StagingFile::StagingFile(StagingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , committed_(std::exchange(other.committed_, true))
    , size_(other.size_)
    , temporary_(std::move(other.temporary_))
    , final_(std::move(other.final_)) {}

StagingFile& StagingFile::operator=(StagingFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        committed_ = std::exchange(other.committed_, true);
        size_ = other.size_;
        temporary_ = std::move(other.temporary_);
        final_ = std::move(other.final_);
    }
    return *this;
}

StagingFile::~StagingFile() {
    discard();
}

Result<void> StagingFile::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
        return fail(errno_text(EBADF));
    }
    while (!bytes.empty()) {
        const long long written = write_some(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno_text(errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        size_ += static_cast<std::uint64_t>(written);
    }
    return {};
}

Result<void> StagingFile::close() {
    if (fd_ < 0) {
        return {};
    }
    const int fd = std::exchange(fd_, -1);
    if (close_file(fd) != 0) {
        return fail(errno_text(errno));
    }
    return {};
}

Result<void> StagingFile::commit() {
    if (committed_) {
        return fail(errno_text(EBADF));
    }
    if (auto closed = close(); !closed) {
        return closed;
    }
    if (auto renamed = rename_over(temporary_, final_); !renamed) {
        return renamed;
    }
    committed_ = true;
    return {};
}

void StagingFile::discard() {
    if (committed_) {
        return;
    }
    if (fd_ >= 0) {
        close_file(std::exchange(fd_, -1));
    }
    if (!temporary_.empty()) {
        remove_file(temporary_);
    }
    committed_ = true;
}

} // namespace travalto
