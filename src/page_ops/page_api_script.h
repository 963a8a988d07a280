#pragma once

#include <QString>

namespace travalto {

// The page-side API of the shell's operations: the frozen global
// window.__TRAVALTO_SHELL__ whose functions all return promises.
QString page_api_script();

} // namespace travalto
