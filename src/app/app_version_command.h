#pragma once

#include "shell/command_table.h"

namespace travalto {

// Answers the running version as a JSON string. Never fails, logs nothing.
QCoro::Task<CommandAnswer> app_version_command(Shell& shell, const CommandCaller& caller,
                                               nlohmann::json args);

} // namespace travalto
