#pragma once

#include "page_ops/page_operations.h"

namespace travalto {

// process.exit {code} ends the event loop with that code; process.relaunch
// starts the program again with the same arguments, then exits with 0.
void add_process_operations(PageOperations& table);

} // namespace travalto
