#include "page_ops/notification_operations.h"

#include "core/command_args.h"
#include "platform/toast.h"

#include <optional>
#include <string>

namespace travalto {

namespace {

QCoro::Task<CommandAnswer> show_notification(Shell&, CommandCaller caller, nlohmann::json args) {
    CommandArgs reader(CallKind::operation, caller.name, args);
    std::string title;
    std::optional<std::string> body;
    reader.read("title", title);
    reader.read("body", body);
    if (const auto& failure = reader.failure()) {
        return answer_now(*failure);
    }
    show_toast(QString::fromStdString(title), QString::fromStdString(body.value_or("")));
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
