#include "page_ops/opener_operations.h"

#include "core/command_args.h"
#include "shell/system_opener.h"

#include <QUrl>

namespace travalto {

namespace {

// Addresses only, of the schemes the system may be given: a file or a program is never opened
// from a page.
QCoro::Task<CommandAnswer> open_with_system_handler(Shell&, CommandCaller caller,
                                                    nlohmann::json args) {
    auto target = CommandArgs(CallKind::operation, caller.name, args).required_string("target");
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
    return answer_now(nlohmann::ordered_json(nullptr));
}

} // namespace

void add_opener_operations(PageOperations& table) {
    table.add("opener.open", open_with_system_handler);
    table.add_page_script(page_script(QStringLiteral("links")));
}

} // namespace travalto
