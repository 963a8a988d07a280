#pragma once

class QWidget;

namespace travalto {

// Makes a window that is not the active one ask for the user's attention until it is activated:
// its taskbar button flashes on Windows, it is marked urgent on X11
// (_NET_WM_STATE_DEMANDS_ATTENTION). Asks again each time, also when an earlier request was ended
// by the window manager.
void ask_attention(QWidget& window);

} // namespace travalto
