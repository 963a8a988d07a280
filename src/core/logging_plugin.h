#pragma once

#include "core/plugin.h"

namespace travalto {

// Installs the log sink: standard output, then
// <local app data>/<identifier>/logs/<product>.log.
class LoggingPlugin : public Plugin {
public:
    const char* name() const override { return "log"; }
    Result<void> initialize(Shell& shell) override;
};

} // namespace travalto
