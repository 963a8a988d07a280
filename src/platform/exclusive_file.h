#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace travalto::exclusive_file {

// The file calls under a staged installer, on the OS's own files: a descriptor on Linux, a
// handle on Windows. Every failure carries the system's own text for the error of the call that
// failed (strerror on Linux, FormatMessage of GetLastError on Windows).

using NativeFile = std::intptr_t;
inline constexpr NativeFile no_file = -1;

struct Created {
    NativeFile file = no_file;
    // Something (a file, a folder or a link) already stood at the name.
    bool name_taken = false;
    std::string error;
};

// Creates `path` for writing, only if nothing (not even a link) stands at that name; the file is
// not inherited by child processes.
Created create(const std::filesystem::path& path);
// Writes up to `size` bytes; the number written.
Result<std::size_t> write_some(NativeFile file, const std::uint8_t* data, std::size_t size);
Result<void> close(NativeFile file);
void remove(const std::filesystem::path& path);
// Executable for its owner, whatever the umask (Windows runs a file by its name instead).
Result<void> make_executable(NativeFile file);
// Puts `from` at `to`, replacing whatever stood there without writing through a link.
Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace travalto::exclusive_file
