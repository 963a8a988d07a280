#pragma once

#include "core/command_table.h"

class QWidget;

namespace travalto {

class Shell;

// Shows, unminimizes, raises and focuses a window.
void reveal_window(QWidget& window);

// Brings the main window forward. Does nothing when the main window has been closed.
void reveal_main_window(Shell& shell);

// The command focus_main_window: reveals the main window and answers null, whatever the
// outcome. Logs nothing.
QCoro::Task<CommandAnswer> focus_main_window_command(Shell& shell, CommandCaller caller,
                                                     nlohmann::json args);

} // namespace travalto
