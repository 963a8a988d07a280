#pragma once

#include "shell/command_table.h"

namespace travalto {

class Shell;

// Brings the main window forward: shown, unminimized and focused. Does
// nothing when the main window has been closed.
void reveal_main_window(Shell& shell);

// The command focus_main_window: reveals the main window and answers null, whatever the
// outcome. Logs nothing.
QCoro::Task<CommandAnswer> focus_main_window_command(Shell& shell, CommandCaller caller,
                                                     nlohmann::json args);

} // namespace travalto
