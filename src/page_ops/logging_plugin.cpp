/*
 * Works out the log file's path from the configured identifier and product name and installs the
 * log sink there; if no path can be had, that failure is the plug-in's result.
 */
#include "page_ops/logging_plugin.h"

#include "logging/log_sink.h"
#include "shell/shell.h"

namespace travalto {

Result<void> LoggingPlugin::initialize(Shell& shell) {
    const AppConfig& config = shell.config();
    auto path = log_file_path(config.identifier, config.product_name);
    if (!path) {
        return path.failure();
    }
    return install_log_sink(*path);
}

} // namespace travalto
