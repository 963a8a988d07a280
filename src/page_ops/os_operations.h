#pragma once

#include "page_ops/page_operations.h"

namespace travalto {

// os.eol, os.type, os.platform, os.family, os.version, os.arch,
// os.exe_extension: facts about the system as the Windows product reports
// them, for every build (the update server and the CRM only know that
// product), read once, when they are added.
void add_os_operations(PageOperations& table);

} // namespace travalto
