#pragma once

#include "common/result.h"

namespace travalto {

class Shell;

// Installs the program's log sink: standard output, then
// <local app data>/<identifier>/logs/<product>.log.
Result<void> install_program_log(Shell& shell);

} // namespace travalto
