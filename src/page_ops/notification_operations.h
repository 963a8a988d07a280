#pragma once

#include "page_ops/page_operations.h"

namespace travalto {

// notification.show and notification.is_permission_granted; in every page
// the Notification constructor and its permission become desktop toasts.
void add_notification_operations(PageOperations& table);

} // namespace travalto
