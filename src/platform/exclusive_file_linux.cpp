#include "platform/exclusive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace travalto::exclusive_file {

int create(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

long long write_some(int fd, const std::uint8_t* data, std::size_t size) {
    return ::write(fd, data, size);
}

int close(int fd) {
    return ::close(fd);
}

void remove(const std::filesystem::path& path) {
    ::unlink(path.c_str());
}

Result<void> make_executable(int fd) {
    if (::fchmod(fd, 0700) != 0) {
        return fail(std::generic_category().message(errno));
    }
    return {};
}

// rename(2) replaces a link at `to` with the file; it never writes through it.
Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return fail(std::generic_category().message(errno));
    }
    return {};
}

} // namespace travalto::exclusive_file
