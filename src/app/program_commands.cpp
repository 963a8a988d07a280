#include "app/program_commands.h"

#include "core/main_window.h"
#include "core/shell.h"
#include "update/update_commands.h"

namespace travalto {

namespace {

// Answers the running version as a JSON string. Never fails, logs nothing.
QCoro::Task<CommandAnswer> app_version_command(Shell& shell, CommandCaller, nlohmann::json) {
    co_return nlohmann::ordered_json(shell.config().version);
}

} // namespace

CommandTable program_commands(UpdateController& updates) {
    CommandTable table = program_commands();
    table.add("download_and_install_update",
              [&updates](Shell& shell, CommandCaller, nlohmann::json) {
                  return download_and_install_update_command(updates, shell);
              });
    return table;
}

CommandTable program_commands() {
    CommandTable table;
    table.add("focus_main_window", focus_main_window_command);
    table.add("check_for_updates", check_for_updates_command);
    table.add("app_version", app_version_command);
    return table;
}

} // namespace travalto
