// On the program's own pages (travalto:), alert() and confirm() as the shell's native dialogs:
// alert returns at once; confirm returns a promise of the answer. Remote pages keep the engine's
// own, which the program asks the user.
(function (call, report) {
  'use strict';
  if (location.protocol !== 'travalto:') { return; }
  window.alert = function alert(message) {
    call('dialog.message', { message: message === undefined ? '' : String(message) }).catch(report);
  };
  window.confirm = function confirm(message) {
    return call('dialog.confirm', { message: message === undefined ? '' : String(message) });
  };
})
