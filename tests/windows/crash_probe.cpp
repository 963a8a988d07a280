// Crashes on purpose through the program's crash handler, as the program starts it (the oldest
// reports removed first): crash_probe <folder> <fault>.
#include "platform/crash_handler.h"
#include "platform/crash_handler_files.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {

__attribute__((noinline)) void write_null() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

// Deeper until the stack ends; `bound` is never reached.
__attribute__((noinline)) int recurse(int depth, int bound) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == bound) {
        return frame[0];
    }
    return recurse(depth + 1, bound) + frame[0];
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: crash_probe <folder> <fault>\n", stderr);
        return 2;
    }
    travalto::install_crash_handler(argv[1], "Travalto");
    travalto::prune_crash_reports(argv[1], "Travalto", travalto::kept_crash_reports - 1);
    const std::wstring_view fault = argv[2];
    if (fault == L"access-violation") {
        write_null();
    } else if (fault == L"stack-overflow") {
        return recurse(0, -1);
    } else if (fault == L"terminate") {
        throw std::runtime_error("uncaught");
    } else if (fault == L"abort") {
        std::abort();
    }
    return 2;
}
