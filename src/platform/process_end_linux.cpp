#include "platform/process_end.h"

#include <csignal>
#include <cstdlib>
#include <sys/types.h>

namespace travalto {

void end_process_now() {
    // Not a crash: the crash handler's report is for faults, as on Windows, where the fail-fast
    // exit passes by every handler.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

bool end_other_process(long long pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

} // namespace travalto
