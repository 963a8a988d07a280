#include "core/fatal.h"

#include "logging/standard_streams.h"
#include "platform/process_end.h"

#include <cstdio>

namespace travalto {

void fail_fast(std::string_view message) {
    if (has_standard_error()) {
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    end_process_now();
}

} // namespace travalto
