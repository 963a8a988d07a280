#include "child_status.h"

#include <cstdio>
#include <io.h>
#include <string>

// Starts a program as Explorer starts a graphical one: without standard handles (null input,
// output and error), waits for it and prints its exit status in hex. With --describe <file>,
// writes to <file> what the C runtime and the system give this process for standard output and
// error, so that a check can see that a program started so has none.
namespace {

const char* handle_state(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr ? "null" : handle == INVALID_HANDLE_VALUE ? "invalid" : "valid";
}

int describe(const wchar_t* path) {
    std::FILE* out = _wfopen(path, L"w");
    if (!out) {
        return 2;
    }
    std::fprintf(out, "stdout: descriptor %d, handle %s\n", _fileno(stdout),
                 handle_state(STD_OUTPUT_HANDLE));
    std::fprintf(out, "stderr: descriptor %d, handle %s\n", _fileno(stderr),
                 handle_state(STD_ERROR_HANDLE));
    std::fclose(out);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--describe") {
        return describe(argv[2]);
    }
    if (argc < 2) {
        std::fputs("usage: no_std_handles_probe <program> [argument...] | --describe <file>\n",
                   stderr);
        return 2;
    }
    STARTUPINFOW startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = nullptr;
    startup.hStdError = nullptr;
    return run_and_print_status(argc, argv, startup, DETACHED_PROCESS);
}
