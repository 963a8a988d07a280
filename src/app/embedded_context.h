#pragma once

#include "config/app_config.h"
#include "core/app_context.h"

namespace travalto {

// The embedded application context: configuration, the sign-in page (with
// the server origin filled in) and the 32 x 32 icon.
AppContext build_app_context(AppConfig config);

} // namespace travalto
