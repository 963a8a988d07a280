#include "probe_wait.h"

#include <windows.h>

#include <cstdio>
#include <string_view>

namespace {

// What the shell sends a tray icon's window on a right click (NOTIFYICON_VERSION_4): the
// program's callback message, WM_CONTEXTMENU in the low word, the pointer in wParam. Qt's icons
// use WM_APP + 101 as their callback message.
constexpr UINT qt_tray_callback = WM_APP + 101;

struct MenuSearch {
    DWORD thread;
    HWND menu;
};

// The menu is the program's own popup window (Qt draws it), shown by the icon's thread.
BOOL CALLBACK find_menu(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<MenuSearch*>(context);
    wchar_t class_name[128] = {};
    GetClassNameW(window, class_name, 128);
    if (GetWindowThreadProcessId(window, nullptr) == search.thread && IsWindowVisible(window) &&
        std::wstring_view(class_name).find(L"Popup") != std::wstring_view::npos) {
        search.menu = window;
        return FALSE;
    }
    return TRUE;
}

HWND shown_menu(DWORD thread) {
    MenuSearch search{thread, nullptr};
    EnumWindows(find_menu, reinterpret_cast<LPARAM>(&search));
    return search.menu;
}

} // namespace

// Right-clicks the program's tray icon as the shell reports it, then chooses the first item of
// the menu that opens with the keyboard (Down, Enter), and waits for the menu to close.
int wmain() {
    HWND icon_window = nullptr;
    if (!wait_for(
            [&] { return (icon_window = FindWindowW(nullptr, L"QTrayIconMessageWindow")); })) {
        std::fputs("no tray icon window\n", stderr);
        return 2;
    }
    const DWORD thread = GetWindowThreadProcessId(icon_window, nullptr);
    const int x = GetSystemMetrics(SM_CXSCREEN) - 16;
    const int y = GetSystemMetrics(SM_CYSCREEN) - 16;
    PostMessageW(icon_window, qt_tray_callback, MAKEWPARAM(x, y), MAKELPARAM(WM_CONTEXTMENU, 0));
    HWND menu = nullptr;
    if (!wait_for([&] { return (menu = shown_menu(thread)); })) {
        std::fputs("no menu opened\n", stderr);
        return 1;
    }
    for (const UINT key : {VK_DOWN, VK_RETURN}) {
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
        PostMessageW(menu, WM_KEYDOWN, key, 1 | scan);
        PostMessageW(menu, WM_KEYUP, key, 1 | scan | (LPARAM{1} << 30) | (LPARAM{1} << 31));
    }
    if (!wait_for([&] { return !IsWindowVisible(menu); })) {
        std::fputs("the menu stayed open\n", stderr);
        return 1;
    }
    return 0;
}
