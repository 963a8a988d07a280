#pragma once

#include "core/app_context.h"

#include <QString>

namespace travalto::test {

// The context of an in-process test: a server origin where nothing listens and
// one blank local page at `path` (for example "/crm.html") for the test's windows.
AppContext blank_page_context(const QString& path);

} // namespace travalto::test
