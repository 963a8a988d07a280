/*
 * Registers three page operations that answer with the product name, version and identifier. Each
 * handler ignores its arguments, reads the shell's configuration at the time of the call and
 * replies before it returns.
 */
#include "page_ops/app_info_operations.h"

#include "shell/shell.h"

namespace travalto {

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

} // namespace travalto
