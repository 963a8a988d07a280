#pragma once

class QWidget;

namespace travalto {

// Keeps a window out of the taskbar and pager. Call from its show event, before it is mapped.
void keep_off_taskbar(QWidget& window);

} // namespace travalto
