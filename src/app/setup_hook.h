#pragma once

#include "common/result.h"

#include <memory>

namespace travalto {

class Shell;
class PendingUpdateCell;

// Runs once on the main thread when the event loop starts, after the main window exists.
Result<void> run_setup_hook(Shell& shell, std::shared_ptr<PendingUpdateCell> pending);

} // namespace travalto
