#pragma once

#include "page_ops/page_operations.h"

namespace travalto {

// opener.open: an address opened with the system's default handler;
// and, in every page, a click on a link with target "_blank" to an http,
// https, mailto or tel address goes through opener.open instead of the
// webview's own navigation.
void add_opener_operations(PageOperations& table);

} // namespace travalto
