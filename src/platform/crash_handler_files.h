#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace travalto {

// What a crash leaves in the log folder: a report named <product>-crash-<UTC time>.dmp on
// Windows (a minidump), .txt on Linux (the signal and a backtrace), and one note,
// <product>-crash.note, for the next start to say which crash ended the last session.

// Reports kept in the folder, the one a crash is about to write included.
constexpr std::size_t kept_crash_reports = 5;

// "YYYYMMDD-HHMMSS" and its terminating zero: no allocation, so a crash handler may make it.
struct CrashStamp {
    char text[16];
};
CrashStamp crash_stamp(int year, int month, int day, int hour, int minute, int second);
// From seconds since 1970-01-01 00:00 UTC, in UTC.
CrashStamp crash_stamp(std::int64_t unix_seconds);

std::string crash_report_prefix(std::string_view product_name);
std::filesystem::path crash_note_path(const std::filesystem::path& folder,
                                      std::string_view product_name);

// Removes the oldest reports until at most `keep` are left; the stamp in their names orders them.
void prune_crash_reports(const std::filesystem::path& folder, std::string_view product_name,
                         std::size_t keep);

// The note a crash left, removed as it is read: its first line, at most a few hundred bytes.
std::optional<std::string> take_crash_note(const std::filesystem::path& folder,
                                           std::string_view product_name);

} // namespace travalto
