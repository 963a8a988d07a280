#include "calls/native_screen_size.h"

#include <QScreen>
#include <QString>

#include <windows.h>

#include <string>

namespace travalto {

QSize native_screen_size(const QScreen& screen) {
    // Qt names a screen after its display device ("\\.\DISPLAY1"); the device's current mode is
    // the monitor's own resolution.
    const std::wstring device = screen.name().toStdWString();
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(device.c_str(), ENUM_CURRENT_SETTINGS, &mode) && mode.dmPelsWidth &&
        mode.dmPelsHeight) {
        return QSize(static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight));
    }
    return (QSizeF(screen.geometry().size()) * screen.devicePixelRatio()).toSize();
}

} // namespace travalto
