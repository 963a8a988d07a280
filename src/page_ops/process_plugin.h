#pragma once

#include "core/plugin.h"

namespace travalto {

// process.exit {code} ends the event loop with that code; process.relaunch
// starts the program again with the same arguments, then exits with 0.
class ProcessPlugin : public Plugin {
public:
    const char* name() const override { return "process"; }
    Result<void> initialize(Shell& shell) override;
};

} // namespace travalto
