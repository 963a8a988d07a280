#pragma once

#include <QImage>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace travalto {

// A desktop notification of the program.
struct Toast {
    QString title;
    QString body;
    QImage icon; // shown where the system shows one; none when null
};

// The program's own number for a toast it has shown; 0 is none.
using ToastId = quint64;

// Shows a desktop notification at once, in the place of `replaces` when that one is still
// shown. Never waits for the notification service and drops every failure: the caller goes on
// as if it was shown.
ToastId show_toast(const Toast& toast, ToastId replaces = 0);
inline void show_toast(const QString& title, const QString& body) {
    show_toast(Toast{title, body, {}});
}

// Takes a toast back where the system allows it (the session's notification service); does
// nothing for a toast already gone.
void withdraw_toast(ToastId id);

// What becomes of the program's toasts, announced on the main thread.
class ToastEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The user clicked the toast.
    void clicked(ToastId id);
    // The toast is gone: closed by the user or the system, withdrawn or replaced. It is clicked
    // no more.
    void closed(ToastId id);
};

// The application's one ToastEvents (made with the first use, owned by the application).
ToastEvents& toast_events();

// The tray icon that carries toasts where the platform shows them through it
// (Windows). Elsewhere toasts do not depend on the tray and this does nothing.
void use_tray_icon_for_toasts(QSystemTrayIcon* icon);

} // namespace travalto
