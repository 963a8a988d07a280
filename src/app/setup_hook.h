#pragma once

#include "common/result.h"

namespace travalto {

class Shell;
class UpdateController;

// Runs once on the main thread when the event loop starts, after the main window exists: the
// tray, which with the toasts follows `updates`, the boot-time update check and the front end.
Result<void> run_setup_hook(Shell& shell, UpdateController& updates);

} // namespace travalto
