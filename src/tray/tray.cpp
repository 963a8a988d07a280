#include "tray/tray.h"

#include "core/main_window.h"
#include "core/shell.h"
#include "platform/toast.h"
#include "tray/tray_menu.h"
#include "tray/tray_registry.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace travalto {

Result<void> build_tray(Shell& shell, TrayRegistry& registry, TrayActions actions) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return fail("tray icon `main-tray`: no widget application is running");
    }
    if (registry.icon(main_tray_id)) {
        return fail("a tray icon with id `main-tray` already exists");
    }

    std::unique_ptr<QMenu> menu = make_tray_menu(initial_menu_entries());
    auto icon = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
    icon->setToolTip(QStringLiteral("Travalto"));
    // Only a left click brings the window forward; the right click opens the menu.
    QObject::connect(icon.get(), &QSystemTrayIcon::activated, &shell,
                     [&shell](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) {
                             reveal_main_window(shell);
                         }
                     });
    QSystemTrayIcon* shown = icon.get();
    registry.add(main_tray_id, std::move(icon), std::move(menu),
                 [&shell, actions = std::move(actions)](const QString& id) {
                     handle_tray_menu_event(shell, actions, id);
                 });
    shown->show();
    use_tray_icon_for_toasts(shown);
    return {};
}

void rebuild_tray_menu(TrayRegistry& registry, const std::string& version) {
    QSystemTrayIcon* icon = registry.icon(main_tray_id);
    if (!icon) {
        return;
    }
    const QString staged = QString::fromStdString(version);
    icon->setToolTip(QStringLiteral("Travalto — mise à jour v%1 prête").arg(staged));
    registry.replace_menu(main_tray_id, make_tray_menu(update_menu_entries(staged)));
}

} // namespace travalto
