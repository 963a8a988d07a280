#include "platform/exclusive_file.h"

#include "platform/windows_error.h"

#include <windows.h>

#include <algorithm>

namespace travalto::exclusive_file {

namespace {

HANDLE handle(NativeFile file) {
    return reinterpret_cast<HANDLE>(file);
}

Failure last_error() {
    return fail(windows_error_text(::GetLastError()));
}

} // namespace

// No security attributes: the handle is not inherited. CREATE_NEW fails on any name that
// exists, a link included, without following it.
Created create(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return {no_file, error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS,
                windows_error_text(error)};
    }
    return {reinterpret_cast<NativeFile>(file), false, {}};
}

// At most 1 GiB per call: a DWORD counts the bytes.
Result<std::size_t> write_some(NativeFile file, const std::uint8_t* data, std::size_t size) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(handle(file), data, chunk, &written, nullptr)) {
        return last_error();
    }
    return static_cast<std::size_t>(written);
}

Result<void> close(NativeFile file) {
    if (!::CloseHandle(handle(file))) {
        return last_error();
    }
    return {};
}

void remove(const std::filesystem::path& path) {
    ::DeleteFileW(path.c_str());
}

Result<void> make_executable(NativeFile) {
    return {};
}

Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return last_error();
    }
    return {};
}

} // namespace travalto::exclusive_file
