#include "page_ops/page_operations.h"

#include "page_ops/app_info_operations.h"
#include "page_ops/log_operation.h"
#include "page_ops/page_api_script.h"
#include "page_ops/window_operations.h"
#include "shell/shell.h"

namespace travalto {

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
    return *table;
}

} // namespace travalto
