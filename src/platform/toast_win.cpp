#include "platform/toast.h"

#include <QPointer>
#include <QSystemTrayIcon>

namespace travalto {

namespace {

QPointer<QSystemTrayIcon>& toast_icon() {
    static QPointer<QSystemTrayIcon> icon;
    return icon;
}

} // namespace

void show_toast(const QString& title, const QString& body) {
    // Windows shows a tray icon's message as a toast of the application.
    if (QSystemTrayIcon* icon = toast_icon()) {
        icon->showMessage(title, body, icon->icon());
    }
}

void use_tray_icon_for_toasts(QSystemTrayIcon* icon) {
    toast_icon() = icon;
}

} // namespace travalto
