#pragma once

#include <string_view>

namespace travalto {

// Writes one message to standard error and ends the process at once:
// no clean-up runs and nothing is retried.
[[noreturn]] void fail_fast(std::string_view message);

} // namespace travalto
