// On the program's own pages (travalto:), web notifications as the shell's toasts. The
// permission a page sees follows the shell's own decision: a refused call of
// is_permission_granted reads "denied". Remote pages keep the engine's Notification, which the
// program shows as toasts for the CRM origin.
(function (call, report) {
  'use strict';
  if (location.protocol !== 'travalto:') { return; }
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
    call('notification.show', { title: String(title), body: body }).catch(report);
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
})
