#include "app/front_end.h"

#include "calls/call_commands.h"
#include "calls/spare_call_page.h"
#include "core/app_builder.h"
#include "core/plugin.h"
#include "page_ops/dialog_operations.h"
#include "page_ops/notification_operations.h"
#include "page_ops/opener_operations.h"
#include "page_ops/os_operations.h"
#include "page_ops/page_operations.h"
#include "page_ops/process_operations.h"
#include "shell/web_engine_plugin.h"

namespace travalto {

namespace {

// The local pages' operations beside the shell's own; their page scripts run in this order.
Result<void> add_page_operations(Shell& shell) {
    PageOperations& operations = page_operations(shell);
    add_opener_operations(operations);
    add_dialog_operations(operations);
    add_notification_operations(operations);
    add_os_operations(operations);
    add_process_operations(operations);
    return {};
}

} // namespace

void add_front_end(AppBuilder& builder) {
    builder.plugin(std::make_unique<WebEnginePlugin>());
    builder.plugin(std::make_unique<InitStep>("page-operations", add_page_operations));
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
