#include "core/fatal.h"

#include <cstdio>
#include <cstdlib>

#ifdef _MSC_VER
#include <intrin.h>
#endif

namespace travalto {

namespace {

#ifdef _WIN32
// Ends the process at once with STATUS_STACK_BUFFER_OVERRUN (0xC0000409): no handler, no
// clean-up, and Windows Error Reporting records the failure.
[[noreturn]] void windows_fast_fail() {
    constexpr unsigned int fast_fail_fatal_app_exit = 7;
#ifdef _MSC_VER
    __fastfail(fast_fail_fatal_app_exit);
#else
    // What __fastfail compiles to: the code in ecx, then interrupt 0x29.
    __asm__ volatile("int $0x29" : : "c"(fast_fail_fatal_app_exit) : "memory");
    __builtin_unreachable();
#endif
}
#endif

} // namespace

void fail_fast(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
#ifdef _WIN32
    windows_fast_fail();
#else
    std::abort();
#endif
}

} // namespace travalto
