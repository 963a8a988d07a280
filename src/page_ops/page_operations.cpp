#include "page_ops/page_operations.h"

#include "core/shell.h"
#include "page_ops/log_operation.h"
#include "page_ops/window_operations.h"
#include "shell/access.h"
#include "shell/web_host.h"
#include "shell/web_window.h"

namespace travalto {

namespace {

// Takes the operation by value: the frame keeps it alive while it runs.
QCoro::Task<CommandAnswer> run_operation(PageOperation operation, Shell& shell,
                                         CommandCaller caller, nlohmann::json args) {
    // Named first: temporaries inside a co_await expression are destroyed twice by some
    // compilers.
    const PageCall call{shell, qobject_cast<WebWindow*>(caller.window.data()),
                        QString::fromStdString(caller.name)};
    QCoro::Task<PageAnswer> running = operation(call, std::move(args));
    PageAnswer answer = co_await running;
    if (!answer) {
        co_return answer.failure();
    }
    co_return nlohmann::ordered_json(*answer);
}

// app.name, app.version, app.identifier: the product's identity.
void add_app_info_operations(PageOperations& table) {
    table.add("app.name", [](PageCall call, nlohmann::json) {
        return answer_now(nlohmann::json(call.shell.config().product_name));
    });
    table.add("app.version", [](PageCall call, nlohmann::json) {
        return answer_now(nlohmann::json(call.shell.config().version));
    });
    table.add("app.identifier", [](PageCall call, nlohmann::json) {
        return answer_now(nlohmann::json(call.shell.config().identifier));
    });
}

} // namespace

QCoro::Task<PageAnswer> answer_now(PageAnswer answer) {
    co_return answer;
}

PageOperations::PageOperations(Shell& shell)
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
         .too_large =
             QStringLiteral("invalid args for operation `%1`: not valid JSON or too large"),
         .not_json = QStringLiteral("invalid args for operation `%1`: not valid JSON or too large"),
         .handlers = {}});
}

void PageOperations::add(std::string name, PageOperation operation) {
    shell_.command_table().add_to(family, std::move(name),
                                  [operation = std::move(operation)](
                                      Shell& shell, CommandCaller caller, nlohmann::json args) {
                                      return run_operation(operation, shell, std::move(caller),
                                                           std::move(args));
                                  });
}

std::vector<std::string> PageOperations::names() const {
    return shell_.command_table().names(family);
}

PageOperations& page_operations(Shell& shell) {
    if (auto existing = shell.state<PageOperations>()) {
        return *existing;
    }
    auto table = std::make_shared<PageOperations>(shell);
    table->add_page_script(page_script(QStringLiteral("page_api")));
    add_app_info_operations(*table);
    add_window_operations(*table);
    add_log_operation(*table);
    shell.manage(table);
    web_host(shell).add_page_extension(
        {QString::fromLatin1(PageOperations::family.data(), PageOperations::family.size()),
         [table = table.get()] { return table->page_scripts(); }});
    return *table;
}

} // namespace travalto
