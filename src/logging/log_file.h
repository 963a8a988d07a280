#pragma once

#include "common/result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

namespace travalto {

// The single log file: appended to, and restarted empty whenever the next line
// would take it past the maximum size. No numbered copies are kept. A last line
// left without its LF (a run killed in the middle of a line) gets it at open.
class LogFile {
public:
    static constexpr std::uint64_t default_max_bytes = 5'000'000;

    static Result<LogFile> open(std::filesystem::path path,
                                std::uint64_t max_bytes = default_max_bytes);

    Result<void> append(std::string_view line);
    std::uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    LogFile(std::filesystem::path path, std::uint64_t max_bytes)
        : path_(std::move(path))
        , max_bytes_(max_bytes) {}
    Result<void> open_for_append();
    Result<void> restart();
    Result<void> end_last_line();

    std::filesystem::path path_;
    std::uint64_t max_bytes_;
    std::unique_ptr<std::FILE, Closer> file_;
    std::uint64_t size_ = 0;
};

} // namespace travalto
