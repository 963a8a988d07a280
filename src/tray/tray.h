#pragma once

#include "common/result.h"

#include <functional>
#include <string>

namespace travalto {

class Shell;
class TrayRegistry;

inline constexpr const char* main_tray_id = "main-tray";

// What the menu items that belong to the update flows do. Supplied by the
// composition root; an empty callback makes its item do nothing.
struct TrayActions {
    std::function<void()> check_updates;
    std::function<void()> apply_update;
};

// Creates the program's tray icon `main-tray` with its initial menu and
// registers it in `registry`, which owns it. Where no tray exists yet the
// icon is still created; the platform shows it once a tray appears.
Result<void> build_tray(Shell& shell, TrayRegistry& registry, TrayActions actions);

// Switches `main-tray` to the update menu for a staged version and announces
// it in the tooltip. Does nothing when the icon does not exist.
void rebuild_tray_menu(TrayRegistry& registry, const std::string& version);

} // namespace travalto
