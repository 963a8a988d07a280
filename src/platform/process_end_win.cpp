#include "platform/process_end.h"

#include <windows.h>

#ifdef _MSC_VER
#include <intrin.h>
#endif

namespace travalto {

// STATUS_STACK_BUFFER_OVERRUN (0xC0000409), and Windows Error Reporting records the failure.
void end_process_now() {
    constexpr unsigned int fast_fail_fatal_app_exit = 7;
#ifdef _MSC_VER
    __fastfail(fast_fail_fatal_app_exit);
#else
    // What __fastfail compiles to: the code in ecx, then interrupt 0x29.
    __asm__ volatile("int $0x29" : : "c"(fast_fail_fatal_app_exit) : "memory");
    __builtin_unreachable();
#endif
}

bool end_other_process(long long pid) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (!process) {
        return false;
    }
    const bool ended = TerminateProcess(process, 1) != 0;
    CloseHandle(process);
    return ended;
}

} // namespace travalto
