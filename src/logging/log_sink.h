#pragma once

#include "logging/log_file.h"
#include "logging/log_line.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

namespace travalto {

// Serialises records from every thread: each line goes whole to standard
// output, then to the log file. A failed file write is reported on standard
// error and the record is dropped.
class LogSink {
public:
    explicit LogSink(std::optional<LogFile> file)
        : file_(std::move(file)) {}

    void write(LogLevel level, std::string_view target, std::string_view message);

private:
    std::mutex mutex_;
    std::optional<LogFile> file_;
};

// <local_data>/<identifier>/logs/<product>.log. Fails, as an unopenable log does, when
// `local_data` is empty or relative: the log would land in the working folder.
Result<std::filesystem::path> log_file_path(const std::filesystem::path& local_data,
                                            std::string_view identifier,
                                            std::string_view product_name);

// The same in the local application-data folder that the system gives.
Result<std::filesystem::path> log_file_path(std::string_view identifier,
                                            std::string_view product_name);

// Opens the log file and routes every Qt message (the program's own and those
// of Qt and the web engine) through the sink. Fails when the file cannot be opened.
Result<void> install_log_sink(const std::filesystem::path& log_file);

// Routes Qt messages to standard output only (tools and tests that keep no file).
void install_console_log_sink();

} // namespace travalto
