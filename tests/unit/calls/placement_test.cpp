#include "calls/number_text.h"
#include "calls/placement.h"

#include <gtest/gtest.h>

namespace travalto {
namespace {

TEST(NumberText, WritesTheShortestRoundTripDecimalWithoutExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{1.0, "1"},
                 {1.25, "1.25"},
                 {1574.0, "1574"},
                 {0.0, "0"},
                 {16.0, "16"},
                 {2560.0 / 1.5, "1706.6666666666667"},
                 {2560.0 / 1.5 - 330 - 16, "1360.6666666666667"},
                 {1e21, "1000000000000000000000"},
                 {0.1, "0.1"},
                 {1e-7, "0.0000001"}};
    for (const auto& c : cases) {
        EXPECT_EQ(shortest_decimal(c.value), c.text);
    }
}

TEST(Placement, PlacesBothWindowsForEveryMonitor) {
    const struct {
        std::optional<Monitor> monitor;
        const char* line;
        LogicalSize size;
        const char* incoming;
        const char* mini;
    } cases[] = {
        {std::nullopt,
         "  primary_monitor() = None, fallback 1920x1080",
         {1920, 1080},
         "  → position cible : (1584, 16)",
         "  → position cible : (1574, 814)"},
        {Monitor{1920, 1080, 1.0},
         "  primary_monitor: 1920x1080 @ scale 1",
         {1920, 1080},
         "  → position cible : (1584, 16)",
         "  → position cible : (1574, 814)"},
        {Monitor{1920, 1080, 1.25},
         "  primary_monitor: 1920x1080 @ scale 1.25",
         {1536, 864},
         "  → position cible : (1200, 16)",
         "  → position cible : (1190, 598)"},
        {Monitor{3840, 2160, 1.5},
         "  primary_monitor: 3840x2160 @ scale 1.5",
         {2560, 1440},
         "  → position cible : (2224, 16)",
         "  → position cible : (2214, 1174)"},
        {Monitor{2560, 1440, 1.5},
         "  primary_monitor: 2560x1440 @ scale 1.5",
         {2560.0 / 1.5, 960},
         "  → position cible : (1370.6666666666667, 16)",
         "  → position cible : (1360.6666666666667, 694)"},
        {Monitor{1920, 1080, 0.8},
         "  primary_monitor: 1920x1080 @ scale 1",
         {1920, 1080},
         "  → position cible : (1584, 16)",
         "  → position cible : (1574, 814)"},
        {Monitor{335, 265, 1.0},
         "  primary_monitor: 335x265 @ scale 1",
         {335, 265},
         "  → position cible : (0, 16)",
         "  → position cible : (0, 0)"},
        {Monitor{336, 266, 1.0},
         "  primary_monitor: 336x266 @ scale 1",
         {336, 266},
         "  → position cible : (0, 16)",
         "  → position cible : (0, 0)"},
        {Monitor{400, 300, 2.0},
         "  primary_monitor: 400x300 @ scale 2",
         {200, 150},
         "  → position cible : (0, 16)",
         "  → position cible : (0, 0)"},
    };
    for (const auto& c : cases) {
        const MonitorMeasure measure = measure_primary_monitor(c.monitor);
        EXPECT_EQ(measure.log_line, c.line);
        EXPECT_EQ(measure.fell_back, !c.monitor.has_value());
        EXPECT_DOUBLE_EQ(measure.size.width, c.size.width) << c.line;
        EXPECT_DOUBLE_EQ(measure.size.height, c.size.height) << c.line;
        EXPECT_EQ(target_position_line(incoming_call_position(measure.size)), c.incoming) << c.line;
        EXPECT_EQ(target_position_line(call_mini_position(measure.size)), c.mini) << c.line;
    }
}

TEST(Placement, PassesFractionalPositionsOnUnrounded) {
    const LogicalPoint mini = call_mini_position({2560.0 / 1.5, 960});
    EXPECT_EQ(mini.x, 2560.0 / 1.5 - 330.0 - 16.0);
}

} // namespace
} // namespace travalto
