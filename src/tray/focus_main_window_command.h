#pragma once

#include "shell/command_table.h"

namespace travalto {

// Brings the main window forward and answers null, whatever the outcome. Logs nothing.
QCoro::Task<CommandAnswer> focus_main_window_command(Shell& shell, const CommandCaller& caller,
                                                     nlohmann::json args);

} // namespace travalto
