#pragma once

#include <string>

namespace travalto {

// The system's own text for a Windows error code (GetLastError), in the user's language, as
// UTF-8 and without the line break it ends with; "code <n>" when the system has none. Inserts
// such as "%1" are left as they are. Windows only.
std::string windows_error_text(unsigned long code);

} // namespace travalto
