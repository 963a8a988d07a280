// On the program's own pages (travalto:), a link with target _blank to an http(s), mailto or tel
// address opens with the system. Remote pages' links reach the engine, which asks the shell for
// a new window.
(function (call, report) {
  'use strict';
  if (location.protocol !== 'travalto:') { return; }
  window.addEventListener('click', function (event) {
    const start = event.target;
    const anchor = start && start.closest ? start.closest('a') : null;
    if (!anchor || typeof anchor.href !== 'string' || String(anchor.target).toLowerCase() !== '_blank') { return; }
    if (!/^(https?:\/\/|mailto:|tel:)/i.test(anchor.href)) { return; }
    event.preventDefault();
    call('opener.open', { target: anchor.href }).catch(report);
  }, true);
})
