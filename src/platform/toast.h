#pragma once

#include <QString>

class QSystemTrayIcon;

namespace travalto {

// Shows a desktop notification at once. Never waits for the notification
// service and drops every failure: the caller goes on as if it was shown.
void show_toast(const QString& title, const QString& body);

// The tray icon that carries toasts where the platform shows them through it
// (Windows). Elsewhere toasts do not depend on the tray and this does nothing.
void use_tray_icon_for_toasts(QSystemTrayIcon* icon);

} // namespace travalto
