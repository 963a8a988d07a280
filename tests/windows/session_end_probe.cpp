#include <windows.h>

#include <cstdio>

// Ends the user's session for one program as Windows does: WM_QUERYENDSESSION to its top-level
// window with the given title, then WM_ENDSESSION. Prints what the window answered.
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: session_end_probe <window title>\n", stderr);
        return 2;
    }
    // The window may still be on its way: wait for it, up to 30 s.
    HWND window = nullptr;
    for (int tries = 0; !(window = FindWindowW(nullptr, argv[1])) && tries < 300; ++tries) {
        Sleep(100);
    }
    if (!window) {
        std::fputs("no such window\n", stderr);
        return 2;
    }
    DWORD_PTR may_end = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000,
                             &may_end)) {
        std::fprintf(stderr, "WM_QUERYENDSESSION not answered: error %lu\n", GetLastError());
        return 2;
    }
    std::printf("WM_QUERYENDSESSION answered %d\n", may_end ? 1 : 0);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000,
                        &ignored);
    return 0;
}
