#include "update/staging_file.h"

#include "platform/exclusive_file.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace travalto {
namespace {

namespace io = exclusive_file;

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

} // namespace

Result<StagingFile> StagingFile::create(const std::filesystem::path& final_path) {
    if (sodium_init() < 0) {
        return fail("no source of random numbers");
    }
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::filesystem::path temporary = random_sibling(final_path);
        const int fd = io::create(temporary);
        if (fd >= 0) {
            StagingFile file(fd, std::move(temporary), final_path);
            // Set on the open file, so the mode does not depend on the umask.
            if (auto executable = io::make_executable(fd); !executable) {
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
        const long long written = io::write_some(fd_, bytes.data(), bytes.size());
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
    if (io::close(fd) != 0) {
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
    if (auto renamed = io::rename_over(temporary_, final_); !renamed) {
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
        io::close(std::exchange(fd_, -1));
    }
    if (!temporary_.empty()) {
        io::remove(temporary_);
    }
    committed_ = true;
}

namespace {

bool is_leftover_name(std::string_view name, std::string_view prefix) {
    constexpr std::string_view exe = ".exe.";
    constexpr std::size_t hex_digits = 16;
    if (!name.starts_with(prefix) || name.size() < prefix.size() + exe.size() + hex_digits) {
        return false;
    }
    const std::string_view suffix = name.substr(name.size() - hex_digits);
    const std::string_view before = name.substr(0, name.size() - hex_digits);
    return before.ends_with(exe) &&
           suffix.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

} // namespace

int remove_staging_leftovers(const std::filesystem::path& dir, std::string_view prefix) {
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code kind_error;
        if (is_leftover_name(name, prefix) && entry.is_regular_file(kind_error) &&
            !entry.is_symlink(kind_error) && std::filesystem::remove(entry.path(), kind_error)) {
            ++removed;
        }
    }
    return removed;
}

} // namespace travalto
