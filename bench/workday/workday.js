// Installed in the CRM page after each load: a clock the page redraws every second, as a real
// CRM's timers do, and what the peer's page does for a call (window.open, its load, close).
(function () {
  'use strict';
  if (window.__workday) {
    return true;
  }
  const clock = document.createElement('div');
  clock.id = 'workday-clock';
  document.body.appendChild(clock);
  const tick = () => {
    clock.textContent = new Date().toLocaleTimeString('fr-FR');
  };
  tick();
  setInterval(tick, 1000);

  const until = (what, condition, ms) =>
    new Promise((resolve, reject) => {
      const end = performance.now() + ms;
      const poll = () => {
        let value = null;
        try {
          value = condition();
        } catch {
          value = null; // the popup's document is not reachable yet
        }
        if (value) {
          resolve(value);
        } else if (performance.now() > end) {
          reject(new Error(`${what}: nothing within ${ms} ms`));
        } else {
          setTimeout(poll, 5);
        }
      };
      poll();
    });

  window.__workday = {
    async openAndClose(url, label, width, height) {
      const popup = window.open(url, label, `popup,width=${width},height=${height}`);
      if (!popup) {
        throw new Error(`${label}: window.open returned null`);
      }
      await until(`${label} load`, () => {
        if (popup.location.href === 'about:blank') {
          return false;
        }
        const entry = popup.performance.getEntriesByType('navigation')[0];
        return entry && entry.loadEventEnd > 0;
      }, 60000);
      popup.close();
      await until(`${label} close`, () => popup.closed, 30000);
      return true;
    },
  };
  return true;
})
