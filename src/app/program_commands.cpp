#include "app/program_commands.h"

#include "calls/call_commands.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "update/update_commands.h"

namespace travalto {

namespace {

// Answers the running version as a JSON string. Never fails, logs nothing.
QCoro::Task<CommandAnswer> app_version_command(Shell& shell, CommandCaller, nlohmann::json) {
    co_return nlohmann::ordered_json(shell.config().version);
}

} // namespace

CommandTable program_commands() {
    CommandTable table;
    table.add("show_incoming_call", show_incoming_call);
    table.add("close_incoming_call", close_incoming_call);
    table.add("show_call_mini", show_call_mini);
    table.add("close_call_mini", close_call_mini);
    table.add("focus_main_window", focus_main_window_command);
    table.add("check_for_updates", check_for_updates_command);
    table.add("download_and_install_update", download_and_install_update_command);
    table.add("app_version", app_version_command);
    return table;
}

} // namespace travalto
