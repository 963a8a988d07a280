#pragma once

#include "support/devtools_probe.h"

#include <QString>

namespace travalto::test {

// The program's sign-in page, typed into with the keyboard as a user does. Each step first
// waits for the page's own focus on the field it types into, which the page gives a moment
// after it shows a view; false: that field never took the focus.
bool type_credentials(DevToolsProbe& page, const QString& user, const QString& password);
bool type_code(DevToolsProbe& page, const QString& code);

} // namespace travalto::test
