#pragma once

#include "core/plugin.h"

namespace travalto {

// notification.show and notification.is_permission_granted; in every page
// the Notification constructor and its permission become desktop toasts.
class NotificationPlugin : public Plugin {
public:
    const char* name() const override { return "notification"; }
    Result<void> initialize(Shell& shell) override;
};

} // namespace travalto
