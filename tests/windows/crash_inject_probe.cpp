#include "probe_wait.h"

#include <windows.h>

#include <cstdio>

// Makes the program whose top-level window has the given title crash, as a fault of its own
// would: a thread of it that starts at address 0, where nothing is mapped.
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: crash_inject_probe <window title>\n", stderr);
        return 2;
    }
    HWND window = nullptr;
    if (!wait_for([&] { return (window = FindWindowW(nullptr, argv[1])) != nullptr; })) {
        std::fputs("no such window\n", stderr);
        return 2;
    }
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                     PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                                 FALSE, process_id);
    if (!process) {
        std::fprintf(stderr, "cannot open the process: error %lu\n", GetLastError());
        return 2;
    }
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, nullptr, nullptr, 0, nullptr);
    if (!thread) {
        std::fprintf(stderr, "cannot start the thread: error %lu\n", GetLastError());
        return 2;
    }
    CloseHandle(thread);
    CloseHandle(process);
    return 0;
}
