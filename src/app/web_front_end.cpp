#include "app/front_end.h"

#include "calls/call_commands.h"
#include "calls/spare_call_page.h"
#include "core/app_builder.h"
#include "page_ops/dialog_plugin.h"
#include "page_ops/notification_plugin.h"
#include "page_ops/os_info_plugin.h"
#include "page_ops/process_plugin.h"
#include "page_ops/shell_integration_plugin.h"
#include "shell/web_engine_plugin.h"

namespace travalto {

void add_front_end(AppBuilder& builder) {
    builder.plugin(std::make_unique<WebEnginePlugin>());
    builder.plugin(std::make_unique<ShellIntegrationPlugin>());
    builder.plugin(std::make_unique<DialogPlugin>());
    builder.plugin(std::make_unique<NotificationPlugin>());
    builder.plugin(std::make_unique<OsInfoPlugin>());
    builder.plugin(std::make_unique<ProcessPlugin>());
}

void add_front_end_commands(CommandTable& table) {
    table.add("show_incoming_call", show_incoming_call);
    table.add("close_incoming_call", close_incoming_call);
    table.add("show_call_mini", show_call_mini);
    table.add("close_call_mini", close_call_mini);
}

void start_front_end(Shell& shell) {
    keep_spare_call_page(shell);
}

} // namespace travalto
