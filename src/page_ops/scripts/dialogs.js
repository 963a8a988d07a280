// alert() and confirm() as the shell's native dialogs. alert returns at once; confirm returns a
// promise of the answer.
(function (call, report) {
  'use strict';
  window.alert = function alert(message) {
    call('dialog.message', { message: message === undefined ? '' : String(message) }).catch(report);
  };
  window.confirm = function confirm(message) {
    return call('dialog.confirm', { message: message === undefined ? '' : String(message) });
  };
})
