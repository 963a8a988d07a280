#include <windows.h>

#include <cstdio>
#include <string>

// Runs the program given as its first argument, with the others, and prints the whole 32-bit exit
// status in hex, which wine's own exit status (eight bits) cannot show.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: exit_code_probe <program> [argument...]\n", stderr);
        return 2;
    }
    std::wstring command_line;
    for (int i = 1; i < argc; ++i) {
        command_line += (i > 1 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "cannot start: error %lu\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("exit status 0x%08lX\n", status);
    return 0;
}
