#pragma once

#include "page_ops/page_operations.h"

namespace travalto {

// window.*: the calling page's own window. Sizes and positions are logical
// pixels; a position is the top-left corner of the frame.
void add_window_operations(PageOperations& table);

} // namespace travalto
