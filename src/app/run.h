#pragma once

#include "config/app_config.h"

namespace travalto {

// The composition root: assembles the application in its fixed order and runs
// the event loop. Returns the loop's exit code; a start-up failure ends the
// process with its message on standard error.
int run(int& argc, char** argv, AppConfig config);

} // namespace travalto
