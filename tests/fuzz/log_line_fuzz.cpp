#include "fuzz_check.h"
#include "logging/log_line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

using travalto::fuzz::as_text;
using travalto::fuzz::split_once;

namespace {

// "[YYYY-MM-DD][HH:MM:SS]" of `when` in UTC, by the calendar of <chrono>.
std::string reference_stamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(when - day)};
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%04d-%02u-%02u][%02ld:%02ld:%02ld]", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), long(time.hours().count()),
                  long(time.minutes().count()), long(time.seconds().count()));
    return stamp;
}

} // namespace

// Eight bytes of time since the epoch (nanoseconds, from 1970 on), a level byte, the target up to
// a NUL byte, then the message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t ticks = 0;
    constexpr std::size_t kHeader = sizeof ticks + 1;
    if (size < kHeader) {
        return 0;
    }
    std::memcpy(&ticks, data, sizeof ticks);
    const auto when = std::chrono::system_clock::time_point(
        std::chrono::system_clock::duration(static_cast<std::int64_t>(ticks >> 1)));
    const auto level = static_cast<travalto::LogLevel>(data[sizeof ticks] % 5);
    const auto [target, message] = split_once(as_text(data + kHeader, size - kHeader), '\0');

    const std::string line = travalto::format_log_line(when, target, level, message);
    FUZZ_CHECK(line.starts_with(reference_stamp(when) + "["));
    FUZZ_CHECK(line.ends_with('\n'));
    // Targets are the program's own short names; only such a one is sure to be written as is.
    const bool plain_target =
        target.size() <= 64 && std::all_of(target.begin(), target.end(),
                                           [](char c) { return c >= ' ' && c < 0x7f && c != ']'; });
    if (plain_target) {
        FUZZ_CHECK(line.starts_with(reference_stamp(when) + "[" + std::string(target) + "][" +
                                    std::string(travalto::level_name(level)) + "] "));
    }
    return 0;
}
