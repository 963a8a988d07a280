#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace travalto {

enum class LogLevel { Error, Warn, Info, Debug, Trace };

std::string_view level_name(LogLevel level);

// Only error, warn and info records are kept.
inline bool is_recorded(LogLevel level) {
    return level <= LogLevel::Info;
}

// "[2026-12-14][09:41:07][target][INFO] message\n", date and time in UTC. The message is
// written through log_text: always exactly one line, of bounded length.
std::string format_log_line(std::chrono::system_clock::time_point when, std::string_view target,
                            LogLevel level, std::string_view message);

} // namespace travalto
