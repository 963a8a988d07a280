#include "page_ops/notification_operations.h"

#include "core/command_args.h"
#include "platform/toast.h"

namespace travalto {

namespace {

QCoro::Task<CommandAnswer> show_notification(Shell&, CommandCaller caller, nlohmann::json args) {
    const CommandArgs reader(CallKind::operation, caller.name, args);
    auto title = reader.required_string("title");
    if (!title) {
        return answer_now(title.failure());
    }
    auto body = reader.optional_string("body");
    if (!body) {
        return answer_now(body.failure());
    }
    show_toast(QString::fromStdString(*title), QString::fromStdString(body->value_or("")));
    return answer_now(nlohmann::ordered_json(nullptr));
}

} // namespace

void add_notification_operations(PageOperations& table) {
    table.add("notification.show", show_notification);
    table.add("notification.is_permission_granted", [](Shell&, CommandCaller, nlohmann::json) {
        return answer_now(nlohmann::ordered_json(true));
    });
    table.add_page_script(page_script(QStringLiteral("notification")));
}

} // namespace travalto
