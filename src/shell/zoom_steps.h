#pragma once

#include <array>

namespace travalto {

// The zoom levels a page steps through, in percent, as Chromium's own: the keys and the wheel
// move to the next one up or down, and stay at either end.
inline constexpr std::array zoom_steps{25,  33,  50,  67,  75,  80,  90,  100, 110,
                                       125, 150, 175, 200, 250, 300, 400, 500};
inline constexpr int default_zoom = 100;

// The first step above `percent` (the highest when none is), and the first below it.
int zoom_step_up(int percent);
int zoom_step_down(int percent);

} // namespace travalto
