#include "logging/log_line.h"
#include "logging/log_text.h"

#include <gtest/gtest.h>

#include <chrono>

namespace travalto {
namespace {

using namespace std::chrono;
using namespace std::string_literals;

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

// Text from pages and servers can neither start a line of its own nor fill the file.
TEST(LogLine, OutsideTextStaysOnOneBoundedLine) {
    const auto when = utc(2026, 12, 14, 9, 41, 7);
    const std::string forged = "Zoé\n[2026-12-14][09:41:08][travalto_desktop][INFO] faux";
    EXPECT_EQ(format_log_line(when, "js", LogLevel::Warn, forged),
              "[2026-12-14][09:41:07][js][WARN] Zoé\\n[2026-12-14][09:41:08][travalto_desktop]"
              "[INFO] faux\n");

    const std::string huge(5'000'000, 'x');
    const std::string line = format_log_line(when, "js", LogLevel::Warn, huge);
    EXPECT_EQ(line, "[2026-12-14][09:41:07][js][WARN] " + std::string(2000, 'x') + "…\n");
}

TEST(LogText, EscapesControlsKeepsTextAndCutsWholeCharacters) {
    const struct {
        std::string in;
        std::size_t max;
        std::string out;
    } cases[] = {
        // The program's own lines are unchanged: accents, dashes, arrows, ellipsis, backslashes.
        {"  → position cible : (1706.6666666666667, 16)", 2000,
         "  → position cible : (1706.6666666666667, 16)"},
        {"Installeur écrit : C:\\Temp\\Travalto_Update_v0.1.23.exe", 2000,
         "Installeur écrit : C:\\Temp\\Travalto_Update_v0.1.23.exe"},
        {"Téléchargement v0.1.23…", 2000, "Téléchargement v0.1.23…"},
        {"a\nb\rc\td", 2000, "a\\nb\\rc\\td"},
        {"nul\0esc\x1b del\x7f"s, 2000, "nul\\u0000esc\\u001b del\\u007f"},
        // C1 controls (NEL) and the Unicode line and paragraph separators break lines too.
        {"a\u0085b\u2028c\u2029d", 2000, "a\\u0085b\\u2028c\\u2029d"},
        // Bytes that are not UTF-8 do not pass through raw.
        {"a\xff\xc3(b", 2000, "a\uFFFD\uFFFD(b"},
        // The cut counts characters, never splits one, and never splits an escape.
        {"éééé", 3, "ééé…"},
        {"ééé", 3, "ééé"},
        {"ab\ncd", 3, "ab…"},
        {"ab\ncd", 4, "ab\\n…"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(log_text(c.in, c.max), c.out) << c.in;
    }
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
