#include "platform/process_end.h"

#include <cstdlib>

namespace travalto {

void end_process_now() {
    std::abort();
}

} // namespace travalto
