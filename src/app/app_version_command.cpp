/*
 * Reads the version from the shell's configuration on each call, ignoring caller and arguments.
 */
#include "app/app_version_command.h"

#include "shell/shell.h"

namespace travalto {

QCoro::Task<CommandAnswer> app_version_command(Shell& shell, const CommandCaller&, nlohmann::json) {
    co_return nlohmann::ordered_json(shell.config().version);
}

} // namespace travalto
