#include "logging/log_line.h"

#include <gtest/gtest.h>

#include <chrono>

namespace travalto {
namespace {

using namespace std::chrono;

sys_seconds utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

TEST(LogLine, FormatsUtcDateTimeTargetAndLevel) {
    EXPECT_EQ(format_log_line(utc(2026, 12, 14, 9, 41, 7), "travalto_desktop", LogLevel::Info,
                              "Travalto démarré — v0.1.22"),
              "[2026-12-14][09:41:07][travalto_desktop][INFO] Travalto démarré — v0.1.22\n");
}

TEST(LogLine, PrintsEveryLevelNameUnpadded) {
    const struct {
        LogLevel level;
        const char* name;
    } cases[] = {{LogLevel::Error, "ERROR"},
                 {LogLevel::Warn, "WARN"},
                 {LogLevel::Info, "INFO"},
                 {LogLevel::Debug, "DEBUG"},
                 {LogLevel::Trace, "TRACE"}};
    for (const auto& c : cases) {
        EXPECT_EQ(format_log_line(utc(2026, 1, 2, 3, 4, 5), "js", c.level, "m"),
                  std::string("[2026-01-02][03:04:05][js][") + c.name + "] m\n");
    }
}

TEST(LogLine, UsesUtcSoParisHalfPastMidnightInWinterIsThePreviousDay) {
    // 00:30 in Paris (UTC+1) on 1 January 2027 is 23:30 UTC on 31 December 2026.
    const auto paris_half_past_midnight = utc(2027, 1, 1, 0, 30, 0) - hours{1};
    EXPECT_EQ(format_log_line(paris_half_past_midnight, "t", LogLevel::Warn, "x"),
              "[2026-12-31][23:30:00][t][WARN] x\n");
}

TEST(LogLine, DropsTheFractionOfASecond) {
    const auto when = system_clock::time_point(utc(2026, 6, 30, 23, 59, 59)) + milliseconds{999};
    EXPECT_EQ(format_log_line(when, "t", LogLevel::Error, "x"),
              "[2026-06-30][23:59:59][t][ERROR] x\n");
}

TEST(LogLine, KeepsOnlyErrorWarnAndInfo) {
    EXPECT_TRUE(is_recorded(LogLevel::Error));
    EXPECT_TRUE(is_recorded(LogLevel::Warn));
    EXPECT_TRUE(is_recorded(LogLevel::Info));
    EXPECT_FALSE(is_recorded(LogLevel::Debug));
    EXPECT_FALSE(is_recorded(LogLevel::Trace));
}

} // namespace
} // namespace travalto
