/*
 * Builds the text of a log record: a UTC stamp, the target, the level name and the message, closed
 * by a line feed. Only the message goes through log_text; the target is copied as it is and must
 * hold no line breaks.
 */
#include "logging/log_line.h"

#include "logging/log_text.h"

#include <cstdio>
#include <ctime>

namespace travalto {

std::string_view level_name(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return "ERROR";
    case LogLevel::Warn:
        return "WARN";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Debug:
        return "DEBUG";
    case LogLevel::Trace:
        return "TRACE";
    }
    return "INFO";
}

std::string format_log_line(std::chrono::system_clock::time_point when, std::string_view target,
                            LogLevel level, std::string_view message) {
    // Fractions of a second are dropped: the stamp has whole seconds.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char stamp[80];
    // tm counts years from 1900 and months from 0, so 126 and 11 print as 2026-12.
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d]", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    const std::string_view name = level_name(level);
    const std::string text = log_text(message);

    std::string line;
    // The stamp normally takes 22 bytes and the brackets, space and line feed 6 more, so 32 covers
    // the fixed part.
    line.reserve(32 + target.size() + name.size() + text.size());
    line += stamp;
    line += '[';
    line += target;
    line += "][";
    line += name;
    line += "] ";
    line += text;
    line += '\n';
    return line;
}

} // namespace travalto
