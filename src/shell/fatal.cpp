/*
 * Writes the message and a newline to stderr, flushes them, then ends the process with no
 * unwinding or exit handlers.
 */
#include "shell/fatal.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <intrin.h>
#endif

namespace travalto {

void fail_fast(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
#ifdef _WIN32
    __fastfail(7); // FAST_FAIL_FATAL_APP_EXIT
#else
    std::abort();
#endif
}

} // namespace travalto
