#include "child_status.h"

#include <cstdio>

// Runs the program given as its first argument, with the others, and prints the whole 32-bit exit
// status in hex, which wine's own exit status (eight bits) cannot show.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: exit_code_probe <program> [argument...]\n", stderr);
        return 2;
    }
    STARTUPINFOW startup{};
    return run_and_print_status(argc, argv, startup, 0);
}
