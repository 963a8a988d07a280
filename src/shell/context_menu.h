#pragma once

namespace travalto {

class WebWindow;
struct ContextMenuScope;

// A right click (or the menu key) in the window's page opens the program's own menu for what is
// under the pointer, as context_menu_items lists it; the web engine's own menu never shows.
void offer_context_menu(WebWindow& window, const ContextMenuScope& scope);

} // namespace travalto
