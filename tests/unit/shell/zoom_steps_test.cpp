#include "shell/zoom_steps.h"

#include <gtest/gtest.h>

namespace travalto {
namespace {

TEST(ZoomSteps, GoToTheNextLevelAndStayAtEitherEnd) {
    const struct {
        int from;
        int up;
        int down;
    } cases[] = {
        {100, 110, 90},
        {25, 33, 25},
        {500, 500, 400},
        {67, 75, 50},
        // A level between two steps, or beyond them, goes to the first step in the direction asked.
        {105, 110, 100},
        {10, 25, 25},
        {900, 500, 500},
    };
    for (const auto& step : cases) {
        EXPECT_EQ(zoom_step_up(step.from), step.up) << step.from;
        EXPECT_EQ(zoom_step_down(step.from), step.down) << step.from;
    }
}

} // namespace
} // namespace travalto
