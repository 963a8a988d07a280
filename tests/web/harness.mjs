// Shared fixture of the sign-in page tests: the page served from a local HTTP server,
// the system Chromium driven by playwright-core, and a scripted double of the CRM account API.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
// TRAVALTO_SIGNIN_PAGE points the tests at another copy of the page (for instance a deliberately broken one).
export const PAGE_FILE = process.env.TRAVALTO_SIGNIN_PAGE || path.resolve(here, '../../dist/index.html');
export const ORIGIN_TOKEN = '__TRAVALTO_SERVER_ORIGIN__';
export const VERSION_TOKEN = '__TRAVALTO_VERSION__';
// The version the page is served with, as the program writes its own into it.
export const PAGE_VERSION = '0.1.22';
export const SERVER = 'https://crm.test';
export const APP_URL = `${SERVER}/travalto/`;
export const RESET_URL = `${SERVER}/travalto/?reset=1`;
export const SIGNUP_URL = `${SERVER}/inscription/`;

export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Serves the page the way the program does: the tokens replaced by the server origin and the
// version.
export async function startPageServer() {
  const source = fs.readFileSync(PAGE_FILE, 'utf8');
  assert.ok(source.includes(ORIGIN_TOKEN), 'the page must carry the server-origin token');
  assert.ok(source.includes(VERSION_TOKEN), 'the page must carry the version token');
  const html = source.replaceAll(ORIGIN_TOKEN, SERVER).replaceAll(VERSION_TOKEN, PAGE_VERSION);
  const server = http.createServer((req, res) => {
    if (req.url === '/' || req.url === '/index.html') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
      res.end(html);
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { origin, url: `${origin}/index.html`, close: () => new Promise((r) => server.close(r)) };
}

// Playwright's launch() starts Chromium on a fresh temporary profile (user-data-dir) and removes it at close.
export async function launchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, timeout: 60_000 });
}

// An answer of the fake account API:
//   { status, json } / { status, body, headers }  an HTTP answer (status defaults to 200)
//   'hang'                                         no answer at all
//   'fail'                                         a network failure
//   a function (request) => answer or Promise<answer>, or an array of answers used in turn
//   (the last one repeats).
export class FakeCrm {
  constructor(pageOrigin, answers) {
    this.pageOrigin = pageOrigin;
    this.answers = { ...answers };
    this.calls = { me: 0, login: 0 };
    this.served = {};
    this.requests = [];
    this.documents = [];
  }

  // Replaces the answers of one action; a sequence starts again from its first answer.
  set(action, answer) {
    this.answers[action] = answer;
    this.served[action] = 0;
  }

  of(action) {
    return this.requests.filter((r) => r.action === action);
  }

  cors() {
    return {
      'Access-Control-Allow-Origin': this.pageOrigin,
      'Access-Control-Allow-Credentials': 'true',
      Vary: 'Origin',
    };
  }

  async handle(route) {
    const req = route.request();
    const url = new URL(req.url());
    // A page request (the hand-over to the CRM application) is answered at once: while a
    // navigation waits for its answer, Chromium runs no evaluation in the page, so a test that
    // held it and then read the page would wait for ever. A test reads the page before its
    // hand-over by keeping the hand-over's delay on the fake clock.
    if (url.pathname !== '/travalto/api.php') {
      this.documents.push({ url: req.url(), headers: await req.allHeaders() });
      return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: '<!doctype html><title>CRM</title><p>CRM</p>' });
    }
    // Playwright answers the pre-flight of an intercepted request itself (with the page's origin and
    // credentials allowed); this branch answers it the same way should one ever reach the handler.
    if (req.method() === 'OPTIONS') {
      return route.fulfill({
        status: 204,
        headers: {
          ...this.cors(),
          'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
          'Access-Control-Allow-Headers': 'Content-Type',
          'Access-Control-Max-Age': '0',
        },
      });
    }
    const action = url.searchParams.get('action');
    const raw = req.postData();
    const record = {
      action,
      method: req.method(),
      url: req.url(),
      headers: await req.allHeaders(),
      raw,
      body: raw ? JSON.parse(raw) : undefined,
    };
    this.requests.push(record);
    this.calls[action] = (this.calls[action] ?? 0) + 1;
    const n = this.served[action] ?? 0;
    this.served[action] = n + 1;
    let answer = this.answers[action] ?? { status: 404, json: { error: 'unknown action' } };
    if (Array.isArray(answer)) answer = answer[Math.min(n, answer.length - 1)];
    if (typeof answer === 'function') answer = await answer(record);
    if (answer === 'hang') return; // never answered; the page's own time limit ends it
    if (answer === 'fail') return route.abort('failed');
    const body = answer.json !== undefined ? JSON.stringify(answer.json) : (answer.body ?? '');
    const headers = { ...this.cors(), ...(answer.headers ?? {}) };
    if (answer.json !== undefined) headers['Content-Type'] = 'application/json';
    return route.fulfill({ status: answer.status ?? 200, headers, body });
  }
}

// A stand-in for the native bridge: one frozen global with invoke(command, args) -> Promise.
function installBridge({ version, reject }) {
  const calls = [];
  const invoke = (command, args) => {
    calls.push({ command, args });
    if (reject !== undefined) return Promise.reject(reject);
    if (command === 'app_version') return Promise.resolve(version);
    return Promise.reject(`unknown command ${command}`);
  };
  Object.defineProperty(window, '__TRAVALTO_BRIDGE_CALLS__', { value: calls });
  Object.defineProperty(window, '__TRAVALTO__', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
}

// Records, in the page itself, every fetch the page starts (with its clock's time) and every
// navigation it starts: both are recorded the moment the page's script asks for them.
function recordStarts() {
  const fetches = [];
  const navigations = [];
  Object.defineProperty(window, '__FETCH_TIMES__', { value: fetches });
  Object.defineProperty(window, '__NAVIGATIONS__', { value: navigations });
  const original = window.fetch;
  window.fetch = function (input, init) {
    fetches.push({ url: String(input), t: Date.now() });
    return original.call(this, input, init);
  };
  navigation.addEventListener('navigate', (event) => navigations.push(event.destination.url));
}

// What the page's fake clock reads when the page loads.
const PAGE_TIME = Date.UTC(2025, 0, 15, 8, 0, 1);

// The page server and the browser shared by the tests of one file, started before them and
// closed after them: site.open(options) opens the sign-in page as openSignIn() does.
export function useSignInPage() {
  const site = {
    browser: undefined,
    pageServer: undefined,
    open: (options) => openSignIn(site.browser, site.pageServer, options),
  };
  before(async () => {
    site.pageServer = await startPageServer();
    site.browser = await launchBrowser();
  });
  after(async () => {
    await site.browser?.close();
    await site.pageServer?.close();
  });
  return site;
}

// Opens the sign-in page in a fresh context.
// options: api answers ({ me, login }), bridge ({ version } | { reject } | undefined),
// fakeClock (page timers stay still until the test runs them), viewport.
export async function openSignIn(browser, pageServer, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1440, height: 900 },
    deviceScaleFactor: 1,
    locale: 'fr-FR',
  });
  const page = await context.newPage();
  const crm = new FakeCrm(pageServer.origin, options.api ?? {});
  await page.route(`${SERVER}/**`, (route) => crm.handle(route));
  if (options.bridge) await page.addInitScript(installBridge, options.bridge);
  if (options.fakeClock) {
    // The fake clock flows from its install until it is paused, and pauses only ahead of its own
    // time: installed a minute before the pause, so that a loaded machine never passes the pause
    // point first ("Cannot fast-forward to the past"). The page loads after the pause.
    await page.clock.install({ time: PAGE_TIME - 60_000 });
    await page.clock.pauseAt(PAGE_TIME);
  }
  await page.addInitScript(recordStarts);
  const errors = [];
  page.on('pageerror', (err) => errors.push(err));
  await page.goto(pageServer.url);
  // A test that fails while an answer is held must still end: its handlers are dropped first.
  const close = async () => {
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    await context.close();
  };
  return { context, page, crm, errors, close };
}

// Retries an assertion until it holds or the time is up, then throws its last failure. An attempt
// that gets no answer within the time (a page that stopped answering) fails the same way, so the
// test ends with its own failure instead of holding the whole suite until CTest's limit.
export async function eventually(check, { timeout = 10_000, interval = 25 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      return await answerWithin(check(), timeout);
    } catch (err) {
      if (Date.now() >= deadline) throw err;
      await new Promise((r) => setTimeout(r, interval));
    }
  }
}

async function answerWithin(promise, timeout) {
  let timer;
  const unanswered = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`no answer within ${timeout} ms`)), timeout);
  });
  try {
    return await Promise.race([promise, unanswered]);
  } finally {
    clearTimeout(timer);
  }
}


export async function visibleView(page) {
  return page.evaluate(() => {
    const shown = ['boot', 'login', 'twofa'].filter((id) => {
      const el = document.getElementById(id);
      return !el.classList.contains('hidden') && el.getBoundingClientRect().height > 0;
    });
    return shown.join(',');
  });
}

export async function texts(page) {
  return page.evaluate(() => {
    const get = (id) => document.getElementById(id);
    return {
      view: ['boot', 'login', 'twofa'].filter((id) => !get(id).classList.contains('hidden')).join(','),
      bootMsg: get('bootMsg').textContent,
      banner: get('netWarn').classList.contains('show') ? get('netWarnText').textContent : null,
      loginErr: get('loginErr').classList.contains('show') ? get('loginErr').textContent : null,
      twofaErr: get('twofaErr').classList.contains('show') ? get('twofaErr').textContent : null,
      loginBtn: get('loginBtnText').textContent.trim(),
      loginBtnDisabled: get('loginBtn').disabled,
      twofaBtn: get('twofaBtnText').textContent.trim(),
      twofaBtnDisabled: get('twofaBtn').disabled,
      version: get('version').textContent,
    };
  });
}

// What the page has started so far, read in the page. The page calls fetch and starts its
// navigations from its event handlers and timers, and Playwright returns from an input action
// once the page has handled it, and from clock.runFor once the timers due have run: read right
// after, these tell whether the action or the time started a request, without waiting for the
// request to reach the route.
export async function fetchesStarted(page, action) {
  return (await fetchTimes(page)).filter((f) => f.action === action).length;
}

export async function navigationsStarted(page) {
  try {
    return await page.evaluate(() => [...window.__NAVIGATIONS__]);
  } catch (err) {
    // The page is already gone: its navigation was started, and has ended the record.
    if (/Execution context was destroyed/.test(err.message)) return [`(navigated to ${page.url()})`];
    throw err;
  }
}

export async function fetchTimes(page) {
  return page.evaluate(() => window.__FETCH_TIMES__.map((f) => ({ action: new URL(f.url).searchParams.get('action'), t: f.t })));
}

// A promise the test settles by hand, to hold an answer back.
export function deferred() {
  let resolve;
  const promise = new Promise((r) => (resolve = r));
  return { promise, resolve };
}

// Types the user name and the password, then clicks "Se connecter". The page focuses the user
// name field 100 ms after it shows the sign-in view, on its own clock: when that lands between
// fill's focus of the password field and its typing, the password goes to the user name field
// and the empty password stops the submission. The page focuses only once, so the fields are
// filled again until both hold their text.
export async function signIn(page, username = 'marie@exemple.fr', password = 'secret') {
  await eventually(async () => {
    await page.fill('#username', username);
    await page.fill('#password', password);
    assert.deepEqual([await page.inputValue('#username'), await page.inputValue('#password')], [username, password]);
  });
  await page.click('#loginBtn');
}

export function shotDir() {
  const dir = process.env.TRAVALTO_WEB_SHOTS || path.join(os.tmpdir(), 'travalto-web-shots');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}
