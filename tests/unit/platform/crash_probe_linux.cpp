// Crashes on purpose through the program's crash handler: crash_probe <folder> <fault>.
#include "platform/crash_handler.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

// The faults are the processor's own: no sanitizer check may catch them first.
#define CRASH_FUNCTION extern "C" __attribute__((noinline, no_sanitize("address", "undefined")))

CRASH_FUNCTION void crash_probe_write_null() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

CRASH_FUNCTION void crash_probe_divide_by_zero() {
    volatile int zero = 0;
    volatile int quotient = 1 / zero;
    (void)quotient;
}

CRASH_FUNCTION void crash_probe_trap() {
    __builtin_trap();
}

// A page of a file that has shrunk to nothing since it was mapped.
CRASH_FUNCTION void crash_probe_read_truncated_file() {
    char name[] = "/tmp/crash-probe-XXXXXX";
    const int file = ::mkstemp(name);
    ::unlink(name);
    if (file < 0 || ::ftruncate(file, 4096) != 0) {
        std::exit(3);
    }
    auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file, 0));
    if (::ftruncate(file, 0) != 0) {
        std::exit(3);
    }
    std::printf("%d\n", page[0]);
}

// Deeper until the stack ends; `bound` is never reached.
CRASH_FUNCTION int crash_probe_recurse(int depth, int bound) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == bound) {
        return frame[0];
    }
    return crash_probe_recurse(depth + 1, bound) + frame[0];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_probe <folder> <fault>\n");
        return 2;
    }
    travalto::install_crash_handler(argv[1], "Travalto");
    const std::string_view fault = argv[2];
    if (fault == "null") {
        crash_probe_write_null();
    } else if (fault == "null-in-thread") {
        std::thread(crash_probe_write_null).join();
    } else if (fault == "divide") {
        crash_probe_divide_by_zero();
    } else if (fault == "trap") {
        crash_probe_trap();
    } else if (fault == "truncated-file") {
        crash_probe_read_truncated_file();
    } else if (fault == "abort") {
        std::abort();
    } else if (fault == "stack-overflow") {
        return crash_probe_recurse(0, -1);
    }
    return 2;
}
