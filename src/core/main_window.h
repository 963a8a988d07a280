#pragma once

#include "core/command_table.h"

class QWidget;

namespace travalto {

class Shell;

// Shows, unminimizes, raises and focuses a window.
void reveal_window(QWidget& window);

// Brings the main window forward. Does nothing when the main window has been closed.
void reveal_main_window(Shell& shell);

// Makes the main window ask for the user's attention (the taskbar button flashes, the window is
// marked urgent) until it is activated, unless it is the active window already.
void ask_attention_for_main_window(Shell& shell);

// A click on any of the program's toasts brings the main window forward.
void reveal_main_window_on_toast_click(Shell& shell);

// The command focus_main_window: reveals the main window and answers null, whatever the
// outcome. Logs nothing.
QCoro::Task<CommandAnswer> focus_main_window_command(Shell& shell, CommandCaller caller,
                                                     nlohmann::json args);

} // namespace travalto
