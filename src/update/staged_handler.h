#pragma once

#include <functional>
#include <string>

namespace travalto {

class Shell;

// How the program offers the restart into a freshly staged version V (the
// tray's apply item). The composition root provides it so that the update
// flows need not know the tray; the update-ready toast follows it.
using StagedHandler = std::function<void(Shell&, const std::string& version)>;

} // namespace travalto
