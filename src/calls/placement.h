#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace travalto {

// The primary monitor as the window system reports it.
struct Monitor {
    std::uint32_t physical_width = 0;
    std::uint32_t physical_height = 0;
    double scale = 1.0; // physical pixels per logical pixel
};

struct LogicalSize {
    double width = 0;
    double height = 0;
};

struct LogicalPoint {
    double x = 0;
    double y = 0;
};

// The primary monitor's size in logical pixels, and the detail lines to log
// with their levels (warn for the fallback, info otherwise).
struct MonitorMeasure {
    LogicalSize size;
    bool fell_back = false;
    std::string log_line;
};

MonitorMeasure measure_primary_monitor(const std::optional<Monitor>& monitor);

inline constexpr LogicalSize incoming_call_size{320, 440};
inline constexpr LogicalSize call_mini_size{330, 200};

// Top right, 16 from the right and top edges.
LogicalPoint incoming_call_position(LogicalSize monitor);
// Bottom right, 16 from the right edge and 66 from the bottom edge.
LogicalPoint call_mini_position(LogicalSize monitor);

// "  → position cible : (x, y)"
std::string target_position_line(LogicalPoint position);

} // namespace travalto
