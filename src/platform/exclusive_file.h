#pragma once

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace travalto::exclusive_file {

// The file calls under a staged installer, on the OS's own descriptors. Failures leave their
// reason in errno, except where a Result says it.

// Creates `path` for writing, only if nothing (not even a link) stands at that name; the
// descriptor is not inherited by child processes. -1 on failure.
int create(const std::filesystem::path& path);
// Writes up to `size` bytes; the number written, or -1.
long long write_some(int fd, const std::uint8_t* data, std::size_t size);
int close(int fd);
void remove(const std::filesystem::path& path);
// Executable for its owner, whatever the umask (Windows runs a file by its name instead).
Result<void> make_executable(int fd);
// Puts `from` at `to`, replacing whatever stood there without writing through a link.
Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace travalto::exclusive_file
