#pragma once

#include <QString>

#include <memory>
#include <vector>

class QMenu;

namespace travalto {

class Shell;
struct TrayActions;

// One line of a tray menu: an item with its identifier and label, or a separator (empty id).
struct TrayMenuEntry {
    QString id;
    QString label;
};

std::vector<TrayMenuEntry> initial_menu_entries();
std::vector<TrayMenuEntry> update_menu_entries(const QString& version);

// A menu of plain items; each action carries its identifier as data.
std::unique_ptr<QMenu> make_tray_menu(const std::vector<TrayMenuEntry>& entries);

// Runs what the chosen item stands for; identifiers are whole strings.
void handle_tray_menu_event(Shell& shell, const TrayActions& actions, const QString& id);

} // namespace travalto
