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

bool shown(const wchar_t* words) {
    Search search{words, {}};
    EnumWindows(look_at, reinterpret_cast<LPARAM>(&search));
    return !search.found.empty();
}

} // namespace

// Waits, up to 60 s, for a balloon whose text holds the given words; prints that text in UTF-8,
// then waits, up to 60 s more, until the balloon has closed (it would cover the icon).
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: toast_probe <words of the text>\n", stderr);
        return 2;
    }
    Search search{argv[1], {}};
    for (int tries = 0; tries < 600; ++tries) {
        EnumWindows(look_at, reinterpret_cast<LPARAM>(&search));
        if (!search.found.empty()) {
            const int size = WideCharToMultiByte(CP_UTF8, 0, search.found.c_str(), -1, nullptr, 0,
                                                 nullptr, nullptr);
            std::string utf8(static_cast<size_t>(size), '\0');
            WideCharToMultiByte(CP_UTF8, 0, search.found.c_str(), -1, utf8.data(), size, nullptr,
                                nullptr);
            std::printf("%s\n", utf8.c_str());
            std::fflush(stdout);
            for (int closing = 0; closing < 600; ++closing) {
                if (!shown(argv[1])) {
                    return 0;
                }
                Sleep(100);
            }
            std::fputs("the balloon did not close\n", stderr);
            return 1;
        }
        Sleep(100);
    }
    std::fputs("no balloon with that text\n", stderr);
    return 1;
}
