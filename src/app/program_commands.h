#pragma once

#include "core/command_table.h"

namespace travalto {

// The commands that web content may invoke through the bridge.
CommandTable program_commands();

} // namespace travalto
