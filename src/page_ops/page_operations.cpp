#include "page_ops/page_operations.h"

#include "core/shell.h"
#include "page_ops/log_operation.h"
#include "page_ops/window_operations.h"
#include "shell/access.h"
#include "shell/web_host.h"
#include "shell/web_window.h"

namespace travalto {

namespace {

// app.name, app.version, app.identifier: the product's identity.
void add_app_info_operations(PageOperations& table) {
    table.add("app.name", [](Shell& shell, CommandCaller, nlohmann::json) {
        return answer_now(nlohmann::ordered_json(shell.config().product_name));
    });
    table.add("app.version", [](Shell& shell, CommandCaller, nlohmann::json) {
        return answer_now(nlohmann::ordered_json(shell.config().version));
    });
    table.add("app.identifier", [](Shell& shell, CommandCaller, nlohmann::json) {
        return answer_now(nlohmann::ordered_json(shell.config().identifier));
    });
}

} // namespace

WebWindow* calling_window(const CommandCaller& caller) {
    return qobject_cast<WebWindow*>(caller.window.data());
}

QCoro::Task<CommandAnswer> answer_now(CommandAnswer answer) {
    co_return answer;
}

PageOperations::PageOperations(Shell& shell, WebHost& host)
    : shell_(shell) {
    const std::vector<std::string> granted = shell.config().capability_windows;
    shell.command_table().define(
        family,
        {.access =
             [granted](const QString& name, const QString& window_label,
                       const QString& page_origin) {
                 return check_page_operation(name, window_label, page_origin, granted);
             },
         .warn_on_refusal = false,
         .not_found = QStringLiteral("Operation %1 not found"),
         .too_large = QStringLiteral("invalid args for operation `%1`: arguments exceed %2 bytes"),
         .not_json = QStringLiteral("invalid args for operation `%1`: not valid JSON"),
         .handlers = {}});
    add_page_script(page_script(QStringLiteral("page_api")));
    add_app_info_operations(*this);
    add_window_operations(*this);
    add_log_operation(*this);
    host.add_page_extension(
        {QString::fromLatin1(family.data(), family.size()), [this] { return page_scripts(); }});
}

void PageOperations::add(std::string name, CommandHandler operation) {
    shell_.command_table().add_to(family, std::move(name), std::move(operation));
}

std::vector<std::string> PageOperations::names() const {
    return shell_.command_table().names(family);
}

} // namespace travalto
