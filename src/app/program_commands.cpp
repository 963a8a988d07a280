#include "app/program_commands.h"

#include "app/app_version_command.h"
#include "calls/call_commands.h"
#include "tray/focus_main_window_command.h"
#include "update/update_commands.h"

namespace travalto {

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
