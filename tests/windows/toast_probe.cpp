#include "probe_wait.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    const wchar_t* wanted;
    std::wstring found;
};

// The text a shown balloon carries: the system's balloons are tooltip windows, whose WM_GETTEXT
// (marshalled across processes) answers the tip's text.
BOOL CALLBACK look_at(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    wchar_t class_name[64] = {};
    GetClassNameW(window, class_name, 64);
    if (std::wstring(class_name) != L"tooltips_class32" || !IsWindowVisible(window)) {
        return TRUE;
    }
    wchar_t text[1024] = {};
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, 5000, &length) &&
        std::wstring(text).find(search.wanted) != std::wstring::npos) {
        search.found = text;
        return FALSE;
    }
    return TRUE;
}

// The text of a shown balloon holding the words, or nothing.
std::wstring balloon_text(const wchar_t* words) {
    Search search{words, {}};
    EnumWindows(look_at, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

// Waits for a balloon whose text holds the given words; prints that text in UTF-8, then waits
// until the balloon has closed (it covers the icon).
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: toast_probe <words of the text>\n", stderr);
        return 2;
    }
    std::wstring text;
    if (!wait_for([&] { return !(text = balloon_text(argv[1])).empty(); })) {
        std::fputs("no balloon with that text\n", stderr);
        return 1;
    }
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    std::printf("%s\n", utf8.c_str());
    std::fflush(stdout);
    if (!wait_for([&] { return balloon_text(argv[1]).empty(); })) {
        std::fputs("the balloon did not close\n", stderr);
        return 1;
    }
    return 0;
}
