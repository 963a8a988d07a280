#include "calls/primary_monitor.h"

#include "logging/log.h"
#include "platform/native_screen_size.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace travalto {

namespace {

std::optional<Monitor> primary_monitor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return std::nullopt;
    }
    const QSize native = native_screen_size(*screen);
    return Monitor{static_cast<std::uint32_t>(std::max(native.width(), 0)),
                   static_cast<std::uint32_t>(std::max(native.height(), 0)),
                   screen->devicePixelRatio()};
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
