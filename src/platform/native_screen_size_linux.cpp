#include "platform/native_screen_size.h"

#include <QScreen>
#include <qpa/qplatformscreen.h>

namespace travalto {

QSize native_screen_size(const QScreen& screen) {
    // The platform screen keeps the output's geometry in device pixels, before any scaling.
    if (const QPlatformScreen* platform = screen.handle()) {
        return platform->geometry().size();
    }
    return (QSizeF(screen.geometry().size()) * screen.devicePixelRatio()).toSize();
}

} // namespace travalto
