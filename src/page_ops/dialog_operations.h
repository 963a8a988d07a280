#pragma once

#include "page_ops/page_operations.h"

namespace travalto {

// dialog.message and dialog.confirm: native message boxes that never block
// the event loop; in every page alert() shows the first and confirm()
// returns a promise of the user's answer from the second.
void add_dialog_operations(PageOperations& table);

} // namespace travalto
