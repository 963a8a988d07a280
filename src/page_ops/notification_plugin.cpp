/*
 * Registers the notification operations and the page script named "notification" with the shell's
 * operation table. A call to show one has its arguments checked first, so a toast appears only
 * when both texts are usable. The permission question is answered with true without asking the
 * system.
 */
#include "page_ops/notification_plugin.h"

#include "page_ops/page_args.h"
#include "page_ops/page_operations.h"
#include "platform/toast.h"

namespace travalto {

namespace {

QCoro::Task<PageAnswer> show_notification(PageCall call, nlohmann::json args) {
    const PageArgs reader(call.operation.toStdString(), args);
    auto title = reader.required_string("title");
    if (!title) {
        return answer_now(title.failure());
    }
    // An absent or null body is fine and shows as empty text, but a body of another type, such as
    // 5, fails the call before a toast is shown.
    auto body = reader.optional_string("body");
    if (!body) {
        return answer_now(body.failure());
    }
    show_toast(QString::fromStdString(*title), QString::fromStdString(body->value_or("")));
    return answer_now(nlohmann::json(nullptr));
}

} // namespace

Result<void> NotificationPlugin::initialize(Shell& shell) {
    PageOperations& table = page_operations(shell);
    table.add("notification.show", show_notification);
    table.add("notification.is_permission_granted",
              [](PageCall, nlohmann::json) { return answer_now(nlohmann::json(true)); });
    table.add_page_script(page_script(QStringLiteral("notification")));
    return {};
}

} // namespace travalto
