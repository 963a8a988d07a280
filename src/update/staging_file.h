#pragma once

#include "common/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace travalto {

// An installer on its way into a shared directory. The bytes go to a new file
// of its own beside the final name, created exclusively (never through a
// name someone else planted, link or not); only `commit` puts that file at
// the final name, by a rename that replaces whatever stood there without
// following it. Dropped uncommitted, the temporary file is removed.
class StagingFile {
public:
    static Result<StagingFile> create(const std::filesystem::path& final_path);

    StagingFile(StagingFile&& other) noexcept;
    StagingFile& operator=(StagingFile&& other) noexcept;
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;
    ~StagingFile();

    Result<void> write(std::span<const std::uint8_t> bytes);

    // Closes the file; it stays at its temporary name, to be read back.
    Result<void> close();

    // Closes the file (executable for its owner from the start) and renames
    // it over the final name.
    Result<void> commit();

    // Removes the temporary file.
    void discard();

    const std::filesystem::path& temporary_path() const { return temporary_; }
    const std::filesystem::path& final_path() const { return final_; }
    std::uint64_t size() const { return size_; }

private:
    StagingFile(std::intptr_t file, std::filesystem::path temporary,
                std::filesystem::path final_path)
        : file_(file)
        , temporary_(std::move(temporary))
        , final_(std::move(final_path)) {}

    std::intptr_t file_ = -1; // the OS's own file (platform/exclusive_file.h)
    bool committed_ = false;
    std::uint64_t size_ = 0;
    std::filesystem::path temporary_;
    std::filesystem::path final_;
};

// Removes, from `dir`, the temporary files that a process ended in the middle of a download
// left there: names "<final name>.<16 hexadecimal digits>" whose final name starts with
// `prefix` and ends in ".exe". Final names, other files and what a link points to are left
// alone. Returns how many were removed.
int remove_staging_leftovers(const std::filesystem::path& dir, std::string_view prefix);

} // namespace travalto
