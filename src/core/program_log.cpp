#include "core/program_log.h"

#include "core/shell.h"
#include "logging/log_sink.h"

namespace travalto {

Result<void> install_program_log(Shell& shell) {
    const AppConfig& config = shell.config();
    auto path = log_file_path(config.identifier, config.product_name);
    if (!path) {
        return path.failure();
    }
    return install_log_sink(*path);
}

} // namespace travalto
