#pragma once

class QWidget;

namespace travalto {

// Keeps a window out of the taskbar and pager. Call before its first show.
void keep_off_taskbar(QWidget& window);

} // namespace travalto
