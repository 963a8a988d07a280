#include "page_ops/page_operations.h"

#include "page_ops/log_operation.h"
#include "page_ops/page_api_script.h"
#include "page_ops/page_ops_bridge.h"
#include "page_ops/window_operations.h"
#include "shell/shell.h"

namespace travalto {

namespace {

// app.name, app.version, app.identifier: the product's identity.
void add_app_info_operations(PageOperations& table) {
    table.add("app.name", [](const PageCall& call, const nlohmann::json&, PageReply reply) {
        reply(nlohmann::json(call.shell.config().product_name));
    });
    table.add("app.version", [](const PageCall& call, const nlohmann::json&, PageReply reply) {
        reply(nlohmann::json(call.shell.config().version));
    });
    table.add("app.identifier", [](const PageCall& call, const nlohmann::json&, PageReply reply) {
        reply(nlohmann::json(call.shell.config().identifier));
    });
}

} // namespace

PageOperations& page_operations(Shell& shell) {
    if (auto existing = shell.state<PageOperations>()) {
        return *existing;
    }
    auto table = std::make_shared<PageOperations>();
    table->add_page_script(page_api_script());
    add_app_info_operations(*table);
    add_window_operations(*table);
    add_log_operation(*table);
    shell.manage(table);
    shell.add_page_extension({QStringLiteral("travalto_shell"),
                              [&shell](WebWindow& window, QWebEnginePage* page) -> QObject* {
                                  return new PageOpsBridge(shell, window, page);
                              },
                              [table = table.get()] { return table->page_scripts(); }});
    return *table;
}

} // namespace travalto
