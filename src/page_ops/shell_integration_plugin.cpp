#include "page_ops/shell_integration_plugin.h"

#include "page_ops/page_args.h"
#include "page_ops/page_operations.h"
#include "shell/system_opener.h"

#include <QUrl>

namespace travalto {

namespace {

// Addresses only, of the schemes the system may be given: a file or a program is never opened
// from a page.
QCoro::Task<PageAnswer> open_with_system_handler(PageCall call, nlohmann::json args) {
    auto target = PageArgs(call.operation.toStdString(), args).required_string("target");
    if (!target) {
        return answer_now(target.failure());
    }
    if (target->empty()) {
        return answer_now(fail("nothing to open"));
    }
    if (auto opened = open_with_system(QUrl(QString::fromStdString(*target), QUrl::StrictMode));
        !opened) {
        return answer_now(opened.failure());
    }
    return answer_now(nlohmann::json(nullptr));
}

} // namespace

Result<void> ShellIntegrationPlugin::initialize(Shell& shell) {
    PageOperations& table = page_operations(shell);
    table.add("opener.open", open_with_system_handler);
    table.add_page_script(page_script(QStringLiteral("links")));
    return {};
}

} // namespace travalto
