#pragma once

#include "common/result.h"

namespace travalto {

class Shell;
struct AppConfig;

// A facility of the application, set up in registration order while the application is built.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual const char* name() const = 0;
    // Before the Qt application exists: what must be set before it is made.
    virtual void prepare(const AppConfig&) {}
    virtual Result<void> initialize(Shell& shell) = 0;
    // Once every plug-in is initialised, the log included.
    virtual void started(Shell&) {}
};

} // namespace travalto
