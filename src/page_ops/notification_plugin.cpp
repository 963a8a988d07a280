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
    auto body = reader.optional_string("body");
    if (!body) {
        return answer_now(body.failure());
    }
    show_toast(QString::fromStdString(*title), QString::fromStdString(body->value_or("")));
    return answer_now(nlohmann::json(nullptr));
}

// The permission a page sees follows the shell's own decision: a refused
// call of is_permission_granted reads "denied".
const char* notification_script = R"JS(
let permission = 'default';
function askPermission() {
  return call('notification.is_permission_granted').then(
    function () { permission = 'granted'; return permission; },
    function () { permission = 'denied'; return permission; });
}
askPermission();
function Notification(title, options) {
  if (!new.target) { throw new TypeError("Failed to construct 'Notification': Please use the 'new' operator."); }
  if (arguments.length === 0) { throw new TypeError("Failed to construct 'Notification': 1 argument required, but only 0 present."); }
  const body = options && options.body !== undefined ? String(options.body) : '';
  Object.defineProperty(this, 'title', { value: String(title), enumerable: true });
  Object.defineProperty(this, 'body', { value: body, enumerable: true });
  call('notification.show', { title: String(title), body: body }).catch(function () {});
}
Notification.prototype.close = function () {};
Notification.prototype.addEventListener = function () {};
Notification.prototype.removeEventListener = function () {};
Object.defineProperty(Notification, 'permission', { get: function () { return permission; }, enumerable: true });
Notification.requestPermission = function (callback) {
  return askPermission().then(function (answer) {
    if (typeof callback === 'function') { callback(answer); }
    return answer;
  });
};
Object.defineProperty(window, 'Notification', { value: Notification, writable: true, configurable: true });
)JS";

} // namespace

Result<void> NotificationPlugin::initialize(Shell& shell) {
    PageOperations& table = page_operations(shell);
    table.add("notification.show", show_notification);
    table.add("notification.is_permission_granted",
              [](PageCall, nlohmann::json) { return answer_now(nlohmann::json(true)); });
    table.add_page_script(QString::fromUtf8(notification_script));
    return {};
}

} // namespace travalto
