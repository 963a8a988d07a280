#pragma once

#include "common/result.h"

namespace travalto {

class Shell;

// A facility of the shell, initialised in registration order when the
// application is built.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual const char* name() const = 0;
    virtual Result<void> initialize(Shell& shell) = 0;
};

} // namespace travalto
