// The page scripts of src/page_ops/scripts, each run alone in a page with a recorded call:
// window.__TRAVALTO_SHELL__, Notification, alert and confirm, and the links of the program's own
// pages.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { eventually, launchBrowser } from '../harness.mjs';
import { openScriptPage } from './page_scripts.mjs';

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

async function recorded(page) {
  return page.evaluate(() => ({ calls: window.__RECORD__.calls, reports: window.__RECORD__.reports }));
}

// Runs `expression` in the page and returns the outcome of the promise it gives.
async function settle(page, expression) {
  return page.evaluate(async (expression) => {
    try {
      return { fulfilled: true, value: await new Function(`return (${expression});`)() };
    } catch (reason) {
      return { fulfilled: false, reason: String(reason) };
    }
  }, expression);
}

describe('window.__TRAVALTO_SHELL__', () => {
  // Each function of the API, called as shown, and the operation and arguments it sends.
  const API = [
    ['app.getName()', 'app.name', {}],
    ['app.getVersion()', 'app.version', {}],
    ['app.getIdentifier()', 'app.identifier', {}],
    ['opener.open(42)', 'opener.open', { target: '42' }],
    ["dialog.message('Devis enregistré')", 'dialog.message', { message: 'Devis enregistré' }],
    ["dialog.message(7, { title: 'Titre', kind: 'warning' })", 'dialog.message', { message: '7', title: 'Titre', kind: 'warning' }],
    ["dialog.confirm('Supprimer ?', { title: 'Titre' })", 'dialog.confirm', { message: 'Supprimer ?', title: 'Titre' }],
    ['notification.isPermissionGranted()', 'notification.is_permission_granted', {}],
    ["notification.send('Rappel')", 'notification.show', { title: 'Rappel', body: '' }],
    ["notification.send('Rappel', 14)", 'notification.show', { title: 'Rappel', body: '14' }],
    ['os.eol()', 'os.eol', {}],
    ['os.type()', 'os.type', {}],
    ['os.platform()', 'os.platform', {}],
    ['os.family()', 'os.family', {}],
    ['os.version()', 'os.version', {}],
    ['os.arch()', 'os.arch', {}],
    ['os.exeExtension()', 'os.exe_extension', {}],
    ['process.exit()', 'process.exit', { code: 0 }],
    ['process.exit(3)', 'process.exit', { code: 3 }],
    ['process.relaunch()', 'process.relaunch', {}],
    ["log.write('info', { a: 1 })", 'log.write', { level: 'info', message: '[object Object]' }],
    ['window.show()', 'window.show', {}],
    ['window.hide()', 'window.hide', {}],
    ['window.close()', 'window.close', {}],
    ['window.setFocus()', 'window.set_focus', {}],
    ['window.minimize()', 'window.minimize', {}],
    ['window.setSize(800, 600)', 'window.set_size', { width: 800, height: 600 }],
    ['window.setPosition(-10, 20)', 'window.set_position', { x: -10, y: 20 }],
    ['window.innerSize()', 'window.inner_size', {}],
    ['window.outerPosition()', 'window.outer_position', {}],
  ];

  test('every function sends its operation and arguments and gives the answer', async () => {
    const s = await openScriptPage(browser, 'page_api', {
      answers: { 'app.version': { ok: true, value: '0.1.22' }, 'process.exit': { ok: false, value: 'Operation process.exit not allowed' } },
    });
    const functions = await s.page.evaluate(() => {
      const api = window.__TRAVALTO_SHELL__;
      return Object.keys(api).flatMap((group) => Object.keys(api[group]).map((name) => `${group}.${name}`));
    });
    assert.deepEqual([...new Set(API.map(([expression]) => expression.split('(')[0]))].sort(), functions.sort());
    const promises = await s.page.evaluate((expressions) => expressions.map((e) => {
      const answer = new Function(`return window.__TRAVALTO_SHELL__.${e};`)();
      answer.catch(() => {});
      return answer instanceof Promise;
    }), API.map(([expression]) => expression));
    assert.deepEqual(promises, API.map(() => true));
    const { calls, reports } = await recorded(s.page);
    assert.deepEqual(calls, API.map(([, operation, args]) => ({ operation, argsJson: JSON.stringify(args) })));
    assert.deepEqual(reports, []);
    assert.deepEqual(await settle(s.page, 'window.__TRAVALTO_SHELL__.app.getVersion()'), { fulfilled: true, value: '0.1.22' });
    assert.deepEqual(await settle(s.page, 'window.__TRAVALTO_SHELL__.process.exit(1)'),
      { fulfilled: false, reason: 'Operation process.exit not allowed' });
    await s.close();
  });

  test('is a frozen, hidden, permanent global, frozen all through', async () => {
    const s = await openScriptPage(browser, 'page_api');
    const seen = await s.page.evaluate(() => {
      'use strict';
      const api = window.__TRAVALTO_SHELL__;
      const descriptor = Object.getOwnPropertyDescriptor(window, '__TRAVALTO_SHELL__');
      let replaced;
      try { api.app.getName = () => 'forged'; replaced = 'allowed'; } catch (error) { replaced = error.constructor.name; }
      let redefined;
      try { Object.defineProperty(window, '__TRAVALTO_SHELL__', { value: {} }); redefined = 'allowed'; } catch (error) { redefined = error.constructor.name; }
      return {
        writable: descriptor.writable,
        enumerable: descriptor.enumerable,
        configurable: descriptor.configurable,
        frozen: Object.isFrozen(api) && Object.values(api).every(Object.isFrozen),
        replaced,
        redefined,
        same: window.__TRAVALTO_SHELL__ === api,
      };
    });
    assert.deepEqual(seen, {
      writable: false, enumerable: false, configurable: false, frozen: true, replaced: 'TypeError', redefined: 'TypeError', same: true,
    });
    await s.close();
  });
});

describe('Notification', () => {
  for (const [answer, permission] of [
    [{ ok: true, value: true }, 'granted'],
    [{ ok: false, value: 'Operation notification.is_permission_granted not allowed from origin https://app.test' }, 'denied'],
  ]) {
    test(`permission follows the shell's answer: ${permission}`, async () => {
      const s = await openScriptPage(browser, 'notification', { protocol: 'travalto:', answers: { 'notification.is_permission_granted': answer } });
      await eventually(async () => assert.equal(await s.page.evaluate(() => Notification.permission), permission));
      assert.deepEqual(await s.page.evaluate(async () => {
        const heard = [];
        const answered = await Notification.requestPermission((value) => heard.push(value));
        return { answered, heard, permission: Notification.permission };
      }), { answered: permission, heard: [permission], permission });
      const { calls, reports } = await recorded(s.page);
      // Asked once at the page's start and once by requestPermission; a refusal is the answer "denied".
      assert.deepEqual(calls.map((call) => call.operation), ['notification.is_permission_granted', 'notification.is_permission_granted']);
      assert.deepEqual(reports, []);
      await s.close();
    });
  }

  test('the constructor follows the web API rules and shows a toast', async () => {
    const s = await openScriptPage(browser, 'notification', {
      protocol: 'travalto:',
      answers: { 'notification.show': { ok: false, value: 'Operation notification.show not allowed from origin https://app.test' } },
    });
    const cases = [
      ["Notification('Rappel')", { thrown: "TypeError: Failed to construct 'Notification': Please use the 'new' operator." }],
      ['new Notification()', { thrown: "TypeError: Failed to construct 'Notification': 1 argument required, but only 0 present." }],
      ["new Notification('Rappel')", { title: 'Rappel', body: '', keys: ['title', 'body'] }],
      ["new Notification(42, { body: 14 })", { title: '42', body: '14', keys: ['title', 'body'] }],
      ["new Notification('Rappel', { body: 'Chantier Lyon à 14 h', icon: 'x.png' })", { title: 'Rappel', body: 'Chantier Lyon à 14 h', keys: ['title', 'body'] }],
    ];
    for (const [expression, expected] of cases) {
      const seen = await s.page.evaluate((expression) => {
        'use strict';
        let shown;
        try { shown = new Function(`return ${expression};`)(); } catch (error) { return { thrown: String(error) }; }
        try { shown.title = 'changé'; } catch { /* read-only */ }
        return { title: shown.title, body: shown.body, keys: Object.keys(shown) };
      }, expression);
      assert.deepEqual(seen, expected, expression);
    }
    const { calls } = await recorded(s.page);
    assert.deepEqual(calls.filter((call) => call.operation === 'notification.show').map((call) => call.argsJson), [
      '{"title":"Rappel","body":""}',
      '{"title":"42","body":"14"}',
      '{"title":"Rappel","body":"Chantier Lyon à 14 h"}',
    ]);
    // The page holds no promise of a toast: its refusal is reported.
    await eventually(async () => assert.deepEqual((await recorded(s.page)).reports,
      Array(3).fill('Operation notification.show not allowed from origin https://app.test')));
    await s.close();
  });
});

test('on travalto: pages, alert and confirm become the dialog operations; alert returns at once and reports a refusal', async () => {
  const s = await openScriptPage(browser, 'dialogs', {
    protocol: 'travalto:',
    answers: {
      'dialog.message': { ok: false, value: 'Operation dialog.message not allowed from origin https://app.test' },
      'dialog.confirm': { ok: true, value: true },
    },
  });
  const cases = [
    ["alert('Devis enregistré')", { fulfilled: true, value: undefined }, '{"message":"Devis enregistré"}'],
    ['alert()', { fulfilled: true, value: undefined }, '{"message":""}'],
    ['alert(42)', { fulfilled: true, value: undefined }, '{"message":"42"}'],
    ["confirm('Supprimer ce devis ?')", { fulfilled: true, value: true }, '{"message":"Supprimer ce devis ?"}'],
    ['confirm()', { fulfilled: true, value: true }, '{"message":""}'],
  ];
  for (const [expression, expected] of cases) assert.deepEqual(await settle(s.page, expression), expected, expression);
  const { calls } = await recorded(s.page);
  assert.deepEqual(calls, cases.map(([expression, , argsJson]) => ({
    operation: expression.startsWith('alert') ? 'dialog.message' : 'dialog.confirm',
    argsJson,
  })));
  await eventually(async () => assert.deepEqual((await recorded(s.page)).reports,
    Array(3).fill('Operation dialog.message not allowed from origin https://app.test')));
  await s.close();

  // confirm's refusal goes to the page, which holds its promise.
  const refused = await openScriptPage(browser, 'dialogs', {
    protocol: 'travalto:',
    answers: { 'dialog.confirm': { ok: false, value: 'Operation dialog.confirm not allowed from origin https://app.test' } },
  });
  assert.deepEqual(await settle(refused.page, "confirm('Accepter ?')"),
    { fulfilled: false, reason: 'Operation dialog.confirm not allowed from origin https://app.test' });
  assert.deepEqual((await recorded(refused.page)).reports, []);
  await refused.close();
});

test('on any other page, alert, confirm and Notification are the engine\'s own', async () => {
  for (const name of ['dialogs', 'notification']) {
    const s = await openScriptPage(browser, name);
    assert.equal(await s.page.evaluate(() => location.protocol), 'https:');
    assert.deepEqual(await s.page.evaluate(() => [window.alert, window.confirm, window.Notification,
      window.Notification.requestPermission].map((f) => /\[native code\]/.test(String(f)))), [true, true, true, true], name);
    assert.deepEqual(await recorded(s.page), { calls: [], reports: [] }, name);
    await s.close();
  }
});

describe('links of the program\'s own pages', () => {
  // The links of the page; a click on each is dispatched in turn.
  const LINKS = `
    <a id="https" href="https://exemple.fr/devis" target="_blank">https</a>
    <a id="upper" href="HTTP://EXEMPLE.FR/" target="_BLANK">upper</a>
    <a id="mailto" href="mailto:marie@exemple.fr" target="_blank">mailto</a>
    <a id="tel" href="tel:+33102030405" target="_blank">tel</a>
    <a id="inner" href="https://exemple.fr/aide" target="_blank"><span id="span">inner</span></a>
    <a id="same" href="https://exemple.fr/meme">no target</a>
    <a id="self" href="https://exemple.fr/soi" target="_self">self</a>
    <a id="ftp" href="ftp://exemple.fr/f" target="_blank">ftp</a>
    <a id="script" href="javascript:void 0" target="_blank">javascript</a>
    <p id="text">texte</p>`;

  // Clicks each element and returns, per element, whether the click's default was prevented;
  // every click's default is prevented afterwards, so that no page opens.
  async function clickAll(page, ids) {
    return page.evaluate((ids) => {
      const prevented = {};
      let current;
      window.addEventListener('click', (event) => {
        prevented[current] = event.defaultPrevented;
        event.preventDefault();
      });
      for (const id of ids) {
        current = id;
        document.getElementById(id).dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
      }
      return prevented;
    }, ids);
  }

  const IDS = ['https', 'upper', 'mailto', 'tel', 'span', 'same', 'self', 'ftp', 'script', 'text'];

  test('on travalto: pages, a _blank link to http(s), mailto or tel opens with the system', async () => {
    const s = await openScriptPage(browser, 'links', {
      protocol: 'travalto:',
      body: LINKS,
      answers: { 'opener.open': { ok: false, value: 'failed to open tel:+33102030405' } },
    });
    const prevented = await clickAll(s.page, IDS);
    const opened = ['https', 'upper', 'mailto', 'tel', 'span'];
    assert.deepEqual(prevented, Object.fromEntries(IDS.map((id) => [id, opened.includes(id)])));
    const { calls } = await recorded(s.page);
    assert.deepEqual(calls, [
      'https://exemple.fr/devis', 'http://exemple.fr/', 'mailto:marie@exemple.fr', 'tel:+33102030405', 'https://exemple.fr/aide',
    ].map((target) => ({ operation: 'opener.open', argsJson: JSON.stringify({ target }) })));
    // The click gives the page no promise: a failure is reported.
    await eventually(async () => assert.deepEqual((await recorded(s.page)).reports,
      Array(5).fill('failed to open tel:+33102030405')));
    await s.close();
  });

  test('on any other page, links are left to the engine', async () => {
    const s = await openScriptPage(browser, 'links', { body: LINKS });
    assert.equal(await s.page.evaluate(() => location.protocol), 'https:');
    const prevented = await clickAll(s.page, IDS);
    assert.deepEqual(prevented, Object.fromEntries(IDS.map((id) => [id, false])));
    assert.deepEqual((await recorded(s.page)).calls, []);
    await s.close();
  });
});
