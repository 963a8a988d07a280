#include "shell/zoom_steps.h"

#include <algorithm>

namespace travalto {

int zoom_step_up(int percent) {
    const auto above = std::upper_bound(zoom_steps.begin(), zoom_steps.end(), percent);
    return above == zoom_steps.end() ? zoom_steps.back() : *above;
}

int zoom_step_down(int percent) {
    const auto below = std::lower_bound(zoom_steps.begin(), zoom_steps.end(), percent);
    return below == zoom_steps.begin() ? zoom_steps.front() : *(below - 1);
}

} // namespace travalto
