#include "platform/taskbar.h"

namespace travalto {

// The Qt::Tool window type keeps the window off the Windows taskbar.
void keep_off_taskbar(QWidget&) {}

} // namespace travalto
