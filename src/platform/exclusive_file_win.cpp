#include "platform/exclusive_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <system_error>

namespace travalto::exclusive_file {

int create(const std::filesystem::path& path) {
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

// At most INT_MAX bytes per call.
long long write_some(int fd, const std::uint8_t* data, std::size_t size) {
    const auto chunk = static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
    return _write(fd, data, chunk);
}

int close(int fd) {
    return _close(fd);
}

void remove(const std::filesystem::path& path) {
    _wunlink(path.c_str());
}

Result<void> make_executable(int) {
    return {};
}

Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return fail(std::system_category().message(static_cast<int>(GetLastError())));
    }
    return {};
}

} // namespace travalto::exclusive_file
