#pragma once

#include "calls/placement.h"

namespace travalto {

// The primary monitor's logical size; logs the monitor (or the fallback) as a detail line.
LogicalSize primary_monitor_logical_size();

} // namespace travalto
