#include "platform/process_end.h"

#include <csignal>
#include <cstdlib>

namespace travalto {

void end_process_now() {
    // Not a crash: the crash handler's report is for faults, as on Windows, where the fail-fast
    // exit passes by every handler.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace travalto
