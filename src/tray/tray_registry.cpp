#include "tray/tray_registry.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace travalto {

struct TrayRegistry::Entry {
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<QSystemTrayIcon> icon;
    MenuHandler on_menu;

    void attach(std::unique_ptr<QMenu> next) {
        QObject::connect(next.get(), &QMenu::triggered, [handler = on_menu](QAction* chosen) {
            handler(chosen->data().toString());
        });
        icon->setContextMenu(next.get());
        if (menu) {
            menu.release()->deleteLater();
        }
        menu = std::move(next);
    }
};

TrayRegistry::TrayRegistry() = default;

TrayRegistry::~TrayRegistry() = default;

QSystemTrayIcon* TrayRegistry::icon(const std::string& id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : found->second->icon.get();
}

void TrayRegistry::add(const std::string& id, std::unique_ptr<QSystemTrayIcon> icon,
                       std::unique_ptr<QMenu> menu, MenuHandler on_menu) {
    if (entries_.contains(id)) {
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->icon = std::move(icon);
    entry->on_menu = std::move(on_menu);
    entry->attach(std::move(menu));
    entries_.emplace(id, std::move(entry));
}

void TrayRegistry::replace_menu(const std::string& id, std::unique_ptr<QMenu> menu) {
    if (const auto found = entries_.find(id); found != entries_.end()) {
        found->second->attach(std::move(menu));
    }
}

} // namespace travalto
