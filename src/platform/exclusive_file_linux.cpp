#include "platform/exclusive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace travalto::exclusive_file {

namespace {

std::string errno_text(int error) {
    return std::generic_category().message(error);
}

int descriptor(NativeFile file) {
    return static_cast<int>(file);
}

} // namespace

Created create(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        return {no_file, error == EEXIST, errno_text(error)};
    }
    return {fd, false, {}};
}

Result<std::size_t> write_some(NativeFile file, const std::uint8_t* data, std::size_t size) {
    for (;;) {
        const ssize_t written = ::write(descriptor(file), data, size);
        if (written >= 0) {
            return static_cast<std::size_t>(written);
        }
        if (errno != EINTR) {
            return fail(errno_text(errno));
        }
    }
}

Result<void> close(NativeFile file) {
    if (::close(descriptor(file)) != 0) {
        return fail(errno_text(errno));
    }
    return {};
}

void remove(const std::filesystem::path& path) {
    ::unlink(path.c_str());
}

Result<void> make_executable(NativeFile file) {
    if (::fchmod(descriptor(file), 0700) != 0) {
        return fail(errno_text(errno));
    }
    return {};
}

// rename(2) replaces a link at `to` with the file; it never writes through it.
Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return fail(errno_text(errno));
    }
    return {};
}

} // namespace travalto::exclusive_file
