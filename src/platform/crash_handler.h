#pragma once

#include <filesystem>
#include <string_view>

namespace travalto {

// Installed first thing at start, once. From then on a fault of the program leaves a report and a
// note in `folder` (the log's; empty: none), then the process ends as it would have without it:
// - Windows: an unhandled exception, the C runtime's invalid-parameter and pure-call ends and
//   std::terminate write a minidump; Windows is asked to start the program again after a crash
//   or a hang (not after an update or the end of the session);
// - Linux: SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT write the signal and a backtrace, also on
//   standard error, then the signal goes on to the action there was before (the default, or a
//   sanitizer's).
// Only calls that are safe in a crashed process run at the crash: everything else is made here.
void install_crash_handler(const std::filesystem::path& folder, std::string_view product_name);

// Whether Windows starts the program again after a crash or a hang: taken back while an update's
// installer takes the program's place, given again if it could not. Nothing on Linux.
void restart_after_crash(bool on);

// At a start, once the log exists: one warn line when the last session ended in a crash (the
// note its handler left, taken), and the oldest reports removed so that a crash of this run
// leaves at most kept_crash_reports.
void report_previous_crash(const std::filesystem::path& folder, std::string_view product_name);

} // namespace travalto
