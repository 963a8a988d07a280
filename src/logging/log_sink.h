#pragma once

#include "logging/log_file.h"
#include "logging/log_line.h"
#include "logging/page_record_budget.h"
#include "logging/standard_streams.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

namespace travalto {

// Who caused a record: the program itself, or a page (its text partly the page's).
enum class RecordSource { Program, Page };

// Serialises records from every thread: each line goes whole to standard
// output, where the process has one, then to the log file. A failed file write
// is reported on standard error, where there is one, and the record is dropped.
// Page-caused records (those of a page target included) are written while the
// page budget allows; those left out are counted in one warn line written
// before the next line that is written, or when the sink ends.
class LogSink {
public:
    explicit LogSink(std::optional<LogFile> file, PageRecordBudget budget = {})
        : file_(std::move(file))
        , budget_(budget)
        , to_stdout_(has_standard_output())
        , to_stderr_(has_standard_error()) {}
    ~LogSink();
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    void write(LogLevel level, std::string_view target, std::string_view message,
               RecordSource source = RecordSource::Program);

private:
    void write_line(const std::string& line);
    void write_omitted(std::chrono::system_clock::time_point now);

    std::mutex mutex_;
    std::optional<LogFile> file_;
    PageRecordBudget budget_;
    const bool to_stdout_;
    const bool to_stderr_;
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
