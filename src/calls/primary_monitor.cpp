#include "calls/primary_monitor.h"

#include "logging/log.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace travalto {

namespace {

std::optional<Monitor> primary_monitor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return std::nullopt;
    }
    const double scale = screen->devicePixelRatio();
    const QSize logical = screen->geometry().size();
    return Monitor{static_cast<std::uint32_t>(std::lround(logical.width() * scale)),
                   static_cast<std::uint32_t>(std::lround(logical.height() * scale)), scale};
}

} // namespace

LogicalSize primary_monitor_logical_size() {
    const MonitorMeasure measure = measure_primary_monitor(primary_monitor());
    const QString line = QString::fromStdString(measure.log_line);
    if (measure.fell_back) {
        log_warn(line);
    } else {
        log_info(line);
    }
    return measure.size;
}

} // namespace travalto
