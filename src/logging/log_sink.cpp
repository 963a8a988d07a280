#include "logging/log_sink.h"

#include "logging/log.h"
#include "logging/standard_streams.h"

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QString>

#include <chrono>
#include <cstdio>
#include <memory>

namespace travalto {

namespace {

std::unique_ptr<LogSink>& installed_sink() {
    static std::unique_ptr<LogSink> sink;
    return sink;
}

LogLevel level_of(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LogLevel::Debug;
    case QtInfoMsg:
        return LogLevel::Info;
    case QtWarningMsg:
        return LogLevel::Warn;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::Error;
    }
    return LogLevel::Info;
}

void handle_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const LogLevel level = level_of(type);
    if (!is_recorded(level) || !installed_sink()) {
        return;
    }
    const char* category = context.category ? context.category : "default";
    // Qt's own records often end in a line break of their own; the line ends anyway.
    QStringView text(message);
    if (text.endsWith(QLatin1String("\r\n"))) {
        text.chop(2);
    } else if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    installed_sink()->write(level, category, text.toString().toStdString(),
                            is_page_caused_record() ? RecordSource::Page : RecordSource::Program);
}

void install(std::optional<LogFile> file) {
    use_binary_standard_output();
    installed_sink() = std::make_unique<LogSink>(std::move(file));
    // Debug records are dropped before anything is formatted.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qInstallMessageHandler(handle_qt_message);
}

} // namespace

LogSink::~LogSink() {
    std::lock_guard lock(mutex_);
    write_omitted(std::chrono::system_clock::now());
}

void LogSink::write(LogLevel level, std::string_view target, std::string_view message,
                    RecordSource source) {
    if (!is_recorded(level)) {
        return;
    }
    const auto now = std::chrono::system_clock::now();
    const std::string line = format_log_line(now, target, level, message);
    const bool from_page = source == RecordSource::Page || is_page_target(target);
    std::lock_guard lock(mutex_);
    if (from_page && !budget_.admit(line.size(), PageRecordBudget::Clock::now())) {
        return;
    }
    write_omitted(now);
    write_line(line);
}

void LogSink::write_omitted(std::chrono::system_clock::time_point now) {
    if (const std::uint64_t omitted = budget_.take_omitted(); omitted > 0) {
        write_line(format_log_line(now, "travalto_desktop", LogLevel::Warn,
                                   omitted_page_records_text(omitted)));
    }
}

void LogSink::write_line(const std::string& line) {
    if (to_stdout_) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    if (!file_) {
        return;
    }
    if (auto written = file_->append(line); !written && to_stderr_) {
        std::fprintf(stderr, "log record dropped: %s\n", written.error().c_str());
    }
}

Result<std::filesystem::path> log_file_path(const std::filesystem::path& local_data,
                                            std::string_view identifier,
                                            std::string_view product_name) {
    const std::filesystem::path in_folder =
        std::filesystem::path(identifier) / "logs" / (std::string(product_name) + ".log");
    if (local_data.is_relative()) {
        return fail("cannot open " + in_folder.generic_string() +
                    ": no local application-data folder");
    }
    return local_data / in_folder;
}

Result<std::filesystem::path> log_file_path(std::string_view identifier,
                                            std::string_view product_name) {
    const QString local_data =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // From UTF-16, so that a folder such as "Łukasz" survives on Windows, where a narrow
    // path would go through the ANSI code page.
    return log_file_path(std::filesystem::path(local_data.toStdU16String()), identifier,
                         product_name);
}

Result<void> install_log_sink(const std::filesystem::path& log_file) {
    auto file = LogFile::open(log_file);
    if (!file) {
        return file.failure();
    }
    install(std::move(file).value());
    return {};
}

void install_console_log_sink() {
    install(std::nullopt);
}

} // namespace travalto
