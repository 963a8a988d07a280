#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// Runs the program `argv[1]` with the arguments that follow, started with `startup` and the
// creation `flags`, waits for it and prints its whole 32-bit exit status in hex ("exit status
// 0x…"), which wine's own exit status (eight bits) cannot show. 2 when it cannot start, else 0.
inline int run_and_print_status(int argc, wchar_t** argv, STARTUPINFOW& startup, DWORD flags) {
    std::wstring command_line;
    for (int i = 1; i < argc; ++i) {
        command_line += (i > 1 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    }
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        nullptr, &startup, &process)) {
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
