#pragma once

namespace travalto {

// Ends the process at once, as the OS reports a fail-fast exit: no handler and no clean-up run.
[[noreturn]] void end_process_now();

} // namespace travalto
