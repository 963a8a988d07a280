// The command bridge (src/shell/scripts/bridge.js) in a page, over a double of Qt's channel:
// what invoke sends, how answers settle its promises, the frozen global, one channel per page,
// and the page extensions it runs and reports.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { eventually, launchBrowser } from '../harness.mjs';
import { composedBridge, openBridgePage } from './page_scripts.mjs';

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// Starts invoke(command, args) in the page (args given as a page expression) and keeps its
// promise's outcome in window.__OUTCOMES__[key].
async function startInvoke(page, key, command, argsExpression) {
  await page.evaluate(
    ({ key, command, argsExpression }) => {
      window.__OUTCOMES__ = window.__OUTCOMES__ || {};
      const args = argsExpression === undefined ? [] : [new Function(`return (${argsExpression});`)()];
      window.__OUTCOMES__[key] = window.__TRAVALTO__.invoke(command, ...args).then(
        (value) => ({ fulfilled: true, value }),
        (reason) => ({ fulfilled: false, reason }));
    },
    { key, command, argsExpression });
}

async function outcome(page, key) {
  return page.evaluate((key) => window.__OUTCOMES__[key], key);
}

async function sentCalls(page, count) {
  await page.waitForFunction((count) => window.__CHANNEL__.calls.length >= count, count, { timeout: 10_000 });
  return page.evaluate(() => window.__CHANNEL__.calls);
}

test('invoke sends the document, a new id, the family, the name and the arguments as JSON', async () => {
  const s = await openBridgePage(browser);
  const cases = [
    { command: 'app_version', args: undefined, argsJson: '{}' },
    { command: 'show_incoming_call', args: "{ roomId: 'salle-42', callerName: 'Zoé Martin', skipped: undefined }", argsJson: '{"roomId":"salle-42","callerName":"Zoé Martin"}' },
    { command: 'show_call_mini', args: "{ startedTsMs: 1765870000000, when: new Date(0) }", argsJson: '{"startedTsMs":1765870000000,"when":"1970-01-01T00:00:00.000Z"}' },
    { command: 'close_call_mini', args: 'null', argsJson: 'null' },
    { command: 'check_for_updates', args: '() => 1', argsJson: '{}' },
    { command: 42, args: '[1, "deux"]', argsJson: '[1,"deux"]' },
  ];
  for (const [index, c] of cases.entries()) await startInvoke(s.page, index, c.command, c.args);
  const calls = await sentCalls(s.page, cases.length);
  assert.equal(calls.length, cases.length);
  assert.match(calls[0].document, /^[0-9a-f]{1,8}(-[0-9a-f]{1,8}){3}$/);
  assert.deepEqual(
    calls.map(({ id, family, name, argsJson }) => ({ id, family, name, argsJson })),
    cases.map((c, index) => ({ id: index + 1, family: 'command', name: String(c.command), argsJson: c.argsJson })));
  assert.ok(calls.every((call) => call.document === calls[0].document));
  assert.equal(await s.page.evaluate(() => window.__CHANNEL__.transports[0] === window.qt.webChannelTransport), true);

  // Every document names itself anew: the ids start again, under another token.
  await s.page.reload();
  await startInvoke(s.page, 'after reload', 'app_version');
  const [next] = await sentCalls(s.page, 1);
  assert.equal(next.id, 1);
  assert.notEqual(next.document, calls[0].document);
  await s.close();
});

test('answers settle the promise of their own call and document only', async () => {
  const s = await openBridgePage(browser);
  await startInvoke(s.page, 'version', 'app_version');
  await startInvoke(s.page, 'refused', 'show_call_mini', '{}');
  await startInvoke(s.page, 'record', 'check_for_updates');
  const [version, refused, record] = await sentCalls(s.page, 3);
  await s.page.evaluate(({ version, refused, record }) => {
    const channel = window.__CHANNEL__;
    // Another document's answers, and answers to no pending call, are dropped.
    channel.answer('another-document', version.id, true, '"9.9.9"');
    channel.answer(version.document, 99, true, '"9.9.9"');
    channel.answer(version.document, version.id, true, '"0.1.22"');
    channel.answer(version.document, version.id, true, '"0.1.23"');
    channel.answer(refused.document, refused.id, false, 'invalid args `roomId` for command `show_call_mini`: missing');
    channel.answer(record.document, record.id, true, '{"available":false,"notes":null}');
  }, { version, refused, record });
  assert.deepEqual(await outcome(s.page, 'version'), { fulfilled: true, value: '0.1.22' });
  assert.deepEqual(await outcome(s.page, 'refused'),
    { fulfilled: false, reason: 'invalid args `roomId` for command `show_call_mini`: missing' });
  assert.deepEqual(await outcome(s.page, 'record'), { fulfilled: true, value: { available: false, notes: null } });
  await s.close();
});

test('arguments that cannot be sent reject with the text of the reason, and nothing is sent', async () => {
  const s = await openBridgePage(browser, [{
    name: 'sender',
    source: "(function (call) { 'use strict'; window.__SEND__ = call; })",
  }]);
  const cases = [
    { command: 'show_call_mini', args: '{ startedTsMs: 10n }', reason: 'invalid args for command `show_call_mini`: Do not know how to serialize a BigInt' },
    { command: 'show_incoming_call', args: "{ toJSON() { throw 'refusé'; } }", reason: 'invalid args for command `show_incoming_call`: refusé' },
  ];
  for (const c of cases) {
    await startInvoke(s.page, c.command, c.command, c.args);
    assert.deepEqual(await outcome(s.page, c.command), { fulfilled: false, reason: c.reason });
  }
  // A page script's calls name the operation.
  const operation = await s.page.evaluate(() => window.__SEND__('log.write', { level: 1n }).catch((reason) => reason));
  assert.equal(operation, 'invalid args for operation `log.write`: Do not know how to serialize a BigInt');
  // Once the channel is open, a call that can be sent is: none before it was.
  await startInvoke(s.page, 'sent', 'app_version');
  const calls = await sentCalls(s.page, 1);
  assert.deepEqual(calls.map((call) => call.name), ['app_version']);
  await s.close();
});

test('the global is frozen and can be neither replaced nor changed', async () => {
  const s = await openBridgePage(browser);
  const seen = await s.page.evaluate(() => {
    const original = window.__TRAVALTO__;
    const { invoke } = original;
    const descriptor = Object.getOwnPropertyDescriptor(window, '__TRAVALTO__');
    const attempts = {
      assign: () => { window.__TRAVALTO__ = { invoke: () => 'forged' }; },
      define: () => Object.defineProperty(window, '__TRAVALTO__', { value: {} }),
      delete: () => { 'use strict'; delete window.__TRAVALTO__; },
      replaceInvoke: () => { 'use strict'; window.__TRAVALTO__.invoke = () => 'forged'; },
      addMember: () => { 'use strict'; window.__TRAVALTO__.extra = 1; },
    };
    const failures = Object.fromEntries(Object.entries(attempts).map(([name, attempt]) => {
      try { attempt(); return [name, 'allowed']; } catch (error) { return [name, error.constructor.name]; }
    }));
    return {
      writable: descriptor.writable,
      enumerable: descriptor.enumerable,
      configurable: descriptor.configurable,
      frozen: Object.isFrozen(original),
      listed: Object.keys(window).includes('__TRAVALTO__'),
      same: window.__TRAVALTO__ === original && window.__TRAVALTO__.invoke === invoke,
      keys: Object.keys(original),
      failures,
    };
  });
  assert.deepEqual(seen, {
    writable: false,
    enumerable: false,
    configurable: false,
    frozen: true,
    listed: false,
    same: true,
    keys: ['invoke'],
    // A plain assignment to the read-only global is ignored outside strict code.
    failures: { assign: 'allowed', define: 'TypeError', delete: 'TypeError', replaceInvoke: 'TypeError', addMember: 'TypeError' },
  });
  await s.close();
});

test('one channel per page: the script run again changes nothing; without a transport it does nothing', async () => {
  const marker = { name: 'marker', source: "(function () { 'use strict'; window.__RUNS__ = (window.__RUNS__ || 0) + 1; })" };
  const s = await openBridgePage(browser, [marker]);
  await s.page.evaluate(() => { window.__FIRST__ = window.__TRAVALTO__; });
  // The same composed script, run a second time in the same document.
  await s.page.addScriptTag({ content: composedBridge([marker]) });
  assert.deepEqual(await s.page.evaluate(() => ({
    opened: window.__CHANNEL__.opened,
    runs: window.__RUNS__,
    same: window.__TRAVALTO__ === window.__FIRST__,
  })), { opened: 1, runs: 1, same: true });
  assert.deepEqual(s.errors, []);
  await s.close();

  // A sub-frame has no transport: no channel, no global, no page script.
  const frame = await openBridgePage(browser, [marker], { transport: false });
  assert.deepEqual(await frame.page.evaluate(() => ({
    opened: window.__CHANNEL__.opened,
    bridge: typeof window.__TRAVALTO__,
    runs: window.__RUNS__,
  })), { opened: 0, bridge: 'undefined', runs: undefined });
  await frame.close();
});

test('a document of another origin gets no bridge, and neither the transport it was given nor a later one', async () => {
  const marker = { name: 'marker', source: "(function () { 'use strict'; window.__RUNS__ = (window.__RUNS__ || 0) + 1; })" };
  const s = await openBridgePage(browser, [marker], { origins: ['travalto://app', 'https://crm.test'] });
  assert.deepEqual(await s.page.evaluate(() => {
    window.qt.webChannelTransport = { send() {} };
    let replaced = 'allowed';
    try { Object.defineProperty(window, 'qt', { value: {} }); } catch (error) { replaced = error.constructor.name; }
    return {
      transport: typeof window.qt.webChannelTransport,
      replaced,
      opened: window.__CHANNEL__.opened,
      bridge: typeof window.__TRAVALTO__,
      runs: window.__RUNS__,
    };
  }), { transport: 'undefined', replaced: 'TypeError', opened: 0, bridge: 'undefined', runs: undefined });
  assert.deepEqual(s.errors, []);
  await s.close();
});

test('a page script that throws is reported and the next ones still run; so is a refused fire-and-forget call', async () => {
  const toaster = "(function (call, report) { 'use strict'; window.toast = function (title) { call('notification.show', { title: title }).catch(report); }; })";
  const s = await openBridgePage(browser, [
    { name: 'page_api' },
    { name: 'broken', source: "(function () { 'use strict'; throw new Error('panne'); })" },
    { name: 'notification' },
    { name: 'dialogs' },
    { name: 'toaster', source: toaster },
    { name: 'links' },
  ]);
  assert.deepEqual(await s.page.evaluate(() => ({
    shell: typeof window.__TRAVALTO_SHELL__.app.getName,
    toast: typeof window.toast,
  })), { shell: 'function', toast: 'function' });
  await eventually(() => assert.deepEqual(s.warnings, ['travalto: page script operation/broken: Error: panne']));

  // toast() gives no promise to the page: its refusal is reported.
  await s.page.evaluate(() => window.toast('Publicité'));
  const calls = await s.page.evaluate(() => window.__CHANNEL__.calls);
  const shown = calls.find((call) => call.name === 'notification.show');
  assert.deepEqual({ family: shown.family, argsJson: shown.argsJson }, { family: 'operation', argsJson: '{"title":"Publicité"}' });
  await s.page.evaluate((shown) => window.__CHANNEL__.answer(shown.document, shown.id, false,
    'Operation notification.show not allowed from origin https://app.test'), shown);
  await eventually(() => assert.deepEqual(s.warnings.slice(1), [
    'travalto: page script operation/toaster: Operation notification.show not allowed from origin https://app.test',
  ]));
  assert.deepEqual(s.errors, []);
  await s.close();
});
