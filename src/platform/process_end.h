#pragma once

namespace travalto {

// Ends the process at once, as the OS reports a fail-fast exit: no handler and no clean-up run.
[[noreturn]] void end_process_now();

// Ends another process of the user's at once, by its identifier, as the system's task manager
// would; false when it could not.
bool end_other_process(long long pid);

} // namespace travalto
