// Shared fixture of the page scripts' tests: the real script files (src/shell/scripts,
// src/page_ops/scripts) injected at document creation into a page of the system Chromium, either
// composed with the bridge as the program composes them (bridge.cpp) over a scripted double of
// Qt's QWebChannel, or one page script alone with a recorded `call`.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

export const PAGE_URL = 'https://app.test/page.html';

// The text of a page script: 'bridge' is the shell's, every other name one of page_ops/.
export function scriptSource(name) {
  const folder = name === 'bridge' ? 'src/shell/scripts' : 'src/page_ops/scripts';
  return fs.readFileSync(path.join(root, folder, `${name}.js`), 'utf8');
}

// A stand-in for qwebchannel.js and the page's transport. The bridge's calls are recorded in
// window.__CHANNEL__.calls; window.__CHANNEL__.answer(document, id, ok, payload) sends an answer
// as the native bridge's `answered` signal does. The channel opens after the script has run, as
// Qt's does once the transport has answered.
function installChannelDouble({ transport }) {
  const double = { opened: 0, calls: [], listeners: [], transports: [] };
  double.QWebChannel = function QWebChannel(channelTransport, ready) {
    double.opened += 1;
    double.transports.push(channelTransport);
    const object = {
      call(document, id, family, name, argsJson) {
        double.calls.push({ document, id, family, name, argsJson });
      },
      answered: { connect: (listener) => double.listeners.push(listener) },
    };
    Promise.resolve().then(() => ready({ objects: { travalto_bridge: object } }));
  };
  double.answer = (document, id, ok, payload) => {
    double.listeners.forEach((listener) => listener(document, id, ok, payload));
  };
  Object.defineProperty(window, '__CHANNEL__', { value: double });
  if (transport) window.qt = { webChannelTransport: { send() {} } };
}

// The bridge and its page extensions, composed as bridge_script() composes them, the channel
// double in place of qwebchannel.js. extensions: [{ name, source?, family? }], the source read from
// the file of that name unless given; origins: those the bridge serves (the page's by default).
export function composedBridge(extensions, origins = [new URL(PAGE_URL).origin]) {
  const list = extensions
    .map((extension) => {
      const source = extension.source ?? scriptSource(extension.name);
      const family = extension.family ?? 'operation';
      return `{ family: ${JSON.stringify(family)}, name: ${JSON.stringify(extension.name)}, run: (\n${source}\n) },\n`;
    })
    .join('');
  return `(function () {\n'use strict';\nconst travaltoBridge = (\n${scriptSource('bridge')}\n);\n` +
    `travaltoBridge(window.__CHANNEL__.QWebChannel, [\n${list}], ${JSON.stringify(origins)});\n})();\n`;
}

// One page script run alone with a recorded call(operation, args): window.__RECORD__.calls holds
// { operation, argsJson } as the bridge would send them, window.__RECORD__.reports what the
// script reported. answers: operation -> { ok, value }; an operation not listed answers null.
// protocol: the page's location.protocol as the script sees it (default: the real one, https:).
function runAlone({ source, answers, protocol }) {
  const record = { calls: [], reports: [] };
  Object.defineProperty(window, '__RECORD__', { value: record });
  function call(operation, args) {
    record.calls.push({ operation, argsJson: JSON.stringify(args === undefined ? {} : args) });
    const answer = answers[operation] ?? { ok: true, value: null };
    return answer.ok ? Promise.resolve(answer.value) : Promise.reject(answer.value);
  }
  function report(error) {
    record.reports.push(String(error));
  }
  const location = protocol ? { protocol } : window.location;
  new Function('location', 'call', 'report', `'use strict';\n(\n${source}\n)(call, report);`)(location, call, report);
}

// A fresh page of the browser with `script` (a source text) run at document creation.
// Returns { page, warnings, errors, close }: warnings are the console's warning texts.
export async function openPage(browser, script, body = '') {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.route(PAGE_URL, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: `<!doctype html><title>page</title>${body}` }));
  const warnings = [];
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'warning') warnings.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error));
  await page.addInitScript({ content: script });
  await page.goto(PAGE_URL);
  return { page, warnings, errors, close: () => context.close() };
}

// A page with the bridge and `extensions` (see composedBridge); transport: false plays a page
// without Qt's transport (a sub-frame); origins: those the bridge serves.
export async function openBridgePage(browser, extensions = [], { transport = true, body = '', origins } = {}) {
  const script = `(${installChannelDouble})(${JSON.stringify({ transport })});\n${composedBridge(extensions, origins)}`;
  return openPage(browser, script, body);
}

// A page with the page script `name` run alone (see runAlone).
export async function openScriptPage(browser, name, { answers = {}, protocol, body = '' } = {}) {
  const options = { source: scriptSource(name), answers, protocol };
  return openPage(browser, `(${runAlone})(${JSON.stringify(options)});`, body);
}
