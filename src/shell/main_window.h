#pragma once

namespace travalto {

class Shell;

// Brings the main window forward: shown, unminimized and focused. Does
// nothing when the main window has been closed.
void reveal_main_window(Shell& shell);

} // namespace travalto
