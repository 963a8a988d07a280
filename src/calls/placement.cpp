#include "calls/placement.h"

#include "calls/number_text.h"

#include <algorithm>

namespace travalto {

MonitorMeasure measure_primary_monitor(const std::optional<Monitor>& monitor) {
    if (!monitor) {
        return {{1920.0, 1080.0}, true, "  primary_monitor() = None, fallback 1920x1080"};
    }
    const double scale = std::max(monitor->scale, 1.0);
    const double width = static_cast<double>(monitor->physical_width);
    const double height = static_cast<double>(monitor->physical_height);
    return {{width / scale, height / scale},
            false,
            "  primary_monitor: " + std::to_string(monitor->physical_width) + "x" +
                std::to_string(monitor->physical_height) + " @ scale " + shortest_decimal(scale)};
}

LogicalPoint incoming_call_position(LogicalSize monitor) {
    return {std::max(monitor.width - incoming_call_size.width - 16.0, 0.0), 16.0};
}

LogicalPoint call_mini_position(LogicalSize monitor) {
    return {std::max(monitor.width - call_mini_size.width - 16.0, 0.0),
            std::max(monitor.height - call_mini_size.height - 66.0, 0.0)};
}

std::string target_position_line(LogicalPoint position) {
    return "  → position cible : (" + shortest_decimal(position.x) + ", " +
           shortest_decimal(position.y) + ")";
}

} // namespace travalto
