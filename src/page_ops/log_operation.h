#pragma once

#include "page_ops/page_operations.h"

#include <QLoggingCategory>

// Records that pages write carry this target.
Q_DECLARE_LOGGING_CATEGORY(page_log)

namespace travalto {

// log.write {level: trace|debug|info|warn|error, message}: one record in the
// program's log under the target `webview`.
void add_log_operation(PageOperations& table);

} // namespace travalto
