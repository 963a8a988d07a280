#include "page_ops/logging_plugin.h"

#include "logging/log_sink.h"
#include "shell/shell.h"

namespace travalto {

Result<void> LoggingPlugin::initialize(Shell& shell) {
    const AppConfig& config = shell.config();
    return install_log_sink(log_file_path(config.identifier, config.product_name));
}

} // namespace travalto
