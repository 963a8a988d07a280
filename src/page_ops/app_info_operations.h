#pragma once

#include "page_ops/page_operations.h"

namespace travalto {

// app.name, app.version, app.identifier: the product's identity.
void add_app_info_operations(PageOperations& table);

} // namespace travalto
