#include "platform/native_position.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include <cmath>

namespace travalto {

void move_to_device_pixel(QWidget& window, QPointF logical) {
    QWindow* native = window.windowHandle();
    QPlatformWindow* platform_window = native ? native->handle() : nullptr;
    const QScreen* screen = native ? native->screen() : nullptr;
    if (!platform_window || !screen || !screen->handle()) {
        return;
    }
    // Qt's scale of the screen: its device pixel ratio over the window system's own (1 on X11
    // and Windows, where the window system's pixels are the device's).
    const double scale = screen->devicePixelRatio() / screen->handle()->devicePixelRatio();
    const QPointF from_screen = logical - QPointF(screen->geometry().topLeft());
    const QPoint screen_origin = screen->handle()->geometry().topLeft();
    QRect geometry = platform_window->geometry();
    geometry.moveTopLeft(screen_origin +
                         QPoint(static_cast<int>(std::lround(from_screen.x() * scale)),
                                static_cast<int>(std::lround(from_screen.y() * scale))));
    platform_window->setGeometry(geometry);
}

} // namespace travalto
