#pragma once

#include "core/plugin.h"

namespace travalto {

// dialog.message and dialog.confirm: native message boxes that never block
// the event loop; in every page alert() shows the first and confirm()
// returns a promise of the user's answer from the second.
class DialogPlugin : public Plugin {
public:
    const char* name() const override { return "dialog"; }
    Result<void> initialize(Shell& shell) override;
};

} // namespace travalto
