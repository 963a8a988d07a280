#include "logging/standard_streams.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace travalto {

namespace {

#ifdef _WIN32
// The C runtime's descriptor and the system's handle both: a program started with null
// standard handles may still have descriptors for them.
bool has_stream(std::FILE* stream, DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return ::_fileno(stream) >= 0 && handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
#endif

} // namespace

bool has_standard_output() {
#ifdef _WIN32
    return has_stream(stdout, STD_OUTPUT_HANDLE);
#else
    return true;
#endif
}

bool has_standard_error() {
#ifdef _WIN32
    return has_stream(stderr, STD_ERROR_HANDLE);
#else
    return true;
#endif
}

void use_binary_standard_output() {
#ifdef _WIN32
    if (has_standard_output()) {
        std::fflush(stdout);
        ::_setmode(::_fileno(stdout), _O_BINARY);
    }
#endif
}

} // namespace travalto
