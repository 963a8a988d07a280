#include "platform/toast.h"

#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

namespace travalto {

namespace {

// Windows shows one message of a tray icon at a time, the last one, as a toast of the
// application: a click on it is a click on the last toast shown.
struct TrayToasts {
    QPointer<QSystemTrayIcon> icon;
    QMetaObject::Connection clicks;
    ToastId last_id = 0;
};

TrayToasts& tray_toasts() {
    static TrayToasts toasts;
    return toasts;
}

} // namespace

ToastId show_toast(const Toast& toast, ToastId) {
    TrayToasts& toasts = tray_toasts();
    const ToastId previous = toasts.last_id;
    const ToastId id = ++toasts.last_id;
    if (QSystemTrayIcon* icon = toasts.icon) {
        icon->showMessage(toast.title, toast.body,
                          toast.icon.isNull() ? icon->icon()
                                              : QIcon(QPixmap::fromImage(toast.icon)));
    }
    if (previous != 0) {
        emit toast_events().closed(previous); // no click reaches it any more
    }
    return id;
}

// A message the tray shows cannot be taken back.
void withdraw_toast(ToastId) {}

void use_tray_icon_for_toasts(QSystemTrayIcon* icon) {
    TrayToasts& toasts = tray_toasts();
    QObject::disconnect(toasts.clicks);
    toasts.icon = icon;
    if (icon) {
        toasts.clicks =
            QObject::connect(icon, &QSystemTrayIcon::messageClicked, &toast_events(),
                             [] { emit toast_events().clicked(tray_toasts().last_id); });
    }
}

} // namespace travalto
