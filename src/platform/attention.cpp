#include "platform/attention.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

namespace travalto {

void ask_attention(QWidget& window) {
    if (window.isActiveWindow() && !window.isMinimized()) {
        return;
    }
    // Qt remembers that it asked and does not ask again, although the window manager takes the
    // request back once the window is activated (openbox, Windows' flashing): forgotten first.
    if (QWindow* native = window.windowHandle()) {
        if (QPlatformWindow* platform_window = native->handle();
            platform_window && platform_window->isAlertState()) {
            platform_window->setAlertState(false);
        }
    }
    QApplication::alert(&window);
}

} // namespace travalto
