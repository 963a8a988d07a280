#include "peer_page.h"

namespace travalto::bench {

namespace {

constexpr const char* page = R"HTML(<!doctype html><meta charset=utf-8><title>Travalto</title>
<body>CRM
<script>
const post = (path, body) => fetch(path, {
  method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(body)});
const checkpoint = async (phase, label) => {
  const answer = await post('/bench/peer/checkpoint', {phase, label});
  if (!answer.ok) throw new Error('checkpoint ' + phase + ': HTTP ' + answer.status);
};
// Polls a condition that cannot be listened to from here; the figures come from the popup's
// own navigation timing, so the polling step does not enter them.
const until = (what, condition, ms) => new Promise((resolve, reject) => {
  const end = performance.now() + ms;
  const poll = () => {
    let value = null;
    try { value = condition(); } catch (e) { /* not reachable yet */ }
    if (value) resolve(value);
    else if (performance.now() > end) reject(new Error(what + ': nothing within ' + ms + ' ms'));
    else setTimeout(poll, 5);
  };
  poll();
});

async function openOnce(w) {
  await checkpoint('before', w.label);
  const start = performance.now();
  const popup = window.open(w.url, w.label, `popup,width=${w.width},height=${w.height}`);
  if (!popup) throw new Error(w.label + ': window.open returned null');
  const nav = await until(w.label + ' load', () => {
    if (popup.location.href === 'about:blank') return null;
    const entry = popup.performance.getEntriesByType('navigation')[0];
    return entry && entry.loadEventEnd > 0 ? entry : null;
  }, 60000);
  const origin = popup.performance.timeOrigin - performance.timeOrigin - start;
  const result = {
    nav_start: origin,
    response_end: origin + nav.responseEnd,
    dom_interactive: origin + nav.domInteractive,
    load_event_end: origin + nav.loadEventEnd,
  };
  await checkpoint('open', w.label);
  popup.close();
  await until(w.label + ' close', () => popup.closed, 30000);
  return result;
}

window.addEventListener('load', async () => {
  for (;;) {
    let job;
    try {
      job = await (await fetch('/bench/peer/next', {cache: 'no-store'})).json();
    } catch (e) {
      return; // the bench has gone
    }
    if (job.done) return;
    if (!job.window) continue;
    let report;
    try {
      report = {result: await openOnce(job.window)};
    } catch (e) {
      report = {error: String(e)};
    }
    await post('/bench/peer/report', report);
  }
});
</script>
)HTML";

} // namespace

std::string peer_crm_page() {
    return page;
}

} // namespace travalto::bench
