#pragma once

#include "core/command_table.h"

namespace travalto {

class UpdateController;

// The commands that web content may invoke through the bridge; the front end adds its own (the
// call windows') when it is initialised.
CommandTable program_commands(UpdateController& updates);

// The same but `download_and_install_update`, which needs the program's update controller: for
// a shell without one.
CommandTable program_commands();

} // namespace travalto
