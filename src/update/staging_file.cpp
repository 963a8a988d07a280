#include "update/staging_file.h"

#include "platform/exclusive_file.h"

#include <sodium.h>

#include <array>
#include <string>
#include <type_traits>
#include <utility>

namespace travalto {
namespace {

namespace io = exclusive_file;
static_assert(std::is_same_v<io::NativeFile, std::intptr_t>);

constexpr int kNameAttempts = 16;

// Calls on a file already closed or committed: a fault of the caller, not of the system.
constexpr const char* closed_text = "the installer file is already closed";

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
    std::string error;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::filesystem::path temporary = random_sibling(final_path);
        io::Created created = io::create(temporary);
        if (created.file != io::no_file) {
            StagingFile file(created.file, std::move(temporary), final_path);
            // Set on the open file, so the mode does not depend on the umask.
            if (auto executable = io::make_executable(created.file); !executable) {
                return executable.failure();
            }
            return file;
        }
        error = std::move(created.error);
        if (!created.name_taken) {
            break;
        }
    }
    return fail(error);
}

StagingFile::StagingFile(StagingFile&& other) noexcept
    : file_(std::exchange(other.file_, io::no_file))
    , committed_(std::exchange(other.committed_, true))
    , size_(other.size_)
    , temporary_(std::move(other.temporary_))
    , final_(std::move(other.final_)) {}

StagingFile& StagingFile::operator=(StagingFile&& other) noexcept {
    if (this != &other) {
        discard();
        file_ = std::exchange(other.file_, io::no_file);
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
    if (file_ == io::no_file) {
        return fail(closed_text);
    }
    while (!bytes.empty()) {
        const auto written = io::write_some(file_, bytes.data(), bytes.size());
        if (!written) {
            return written.failure();
        }
        bytes = bytes.subspan(*written);
        size_ += *written;
    }
    return {};
}

Result<void> StagingFile::close() {
    if (file_ == io::no_file) {
        return {};
    }
    return io::close(std::exchange(file_, io::no_file));
}

Result<void> StagingFile::commit() {
    if (committed_) {
        return fail(closed_text);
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
    if (file_ != io::no_file) {
        (void)io::close(std::exchange(file_, io::no_file));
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
