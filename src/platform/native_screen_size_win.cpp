#include "platform/native_screen_size.h"

#include <QScreen>
#include <qpa/qplatformscreen.h>

#include <windows.h>

namespace travalto {

QSize native_screen_size(const QScreen& screen) {
    // Qt names a Windows screen after its monitor ("Display1"), which the display settings do not
    // know: the display device ("\\.\DISPLAY1") comes from the monitor found at the screen's top
    // left corner in device pixels, and its current mode is the monitor's own resolution.
    const QPlatformScreen* platform = screen.handle();
    const QPoint corner = platform ? platform->geometry().topLeft() : screen.geometry().topLeft();
    if (HMONITOR monitor =
            ::MonitorFromPoint(POINT{corner.x(), corner.y()}, MONITOR_DEFAULTTONULL)) {
        MONITORINFOEXW info{};
        info.cbSize = sizeof info;
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        if (::GetMonitorInfoW(monitor, &info) &&
            ::EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) &&
            mode.dmPelsWidth && mode.dmPelsHeight) {
            return QSize(static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight));
        }
    }
    return (QSizeF(screen.geometry().size()) * screen.devicePixelRatio()).toSize();
}

} // namespace travalto
