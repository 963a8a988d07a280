#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QMenu;
class QSystemTrayIcon;

namespace travalto {

// The program's tray icons by identifier, with the menu each one shows, which it owns. Its
// owner frees it before the Qt application.
class TrayRegistry {
public:
    using MenuHandler = std::function<void(const QString& id)>;

    TrayRegistry();
    ~TrayRegistry();
    TrayRegistry(const TrayRegistry&) = delete;
    TrayRegistry& operator=(const TrayRegistry&) = delete;

    QSystemTrayIcon* icon(const std::string& id) const;
    // Registers a new identifier; an identifier already present keeps its icon.
    void add(const std::string& id, std::unique_ptr<QSystemTrayIcon> icon,
             std::unique_ptr<QMenu> menu, MenuHandler on_menu);
    // Gives the icon a new menu; the previous one goes once its events are delivered.
    void replace_menu(const std::string& id, std::unique_ptr<QMenu> menu);

private:
    struct Entry;
    std::map<std::string, std::unique_ptr<Entry>> entries_;
};

} // namespace travalto
