// Boot-time session check: answers of `me`, greeting and hand-over, the retry schedule,
// online/offline, and the version read through the native bridge.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  APP_URL,
  PAGE_VERSION,
  SERVER,
  eventually,
  fetchTimes,
  fetchesStarted,
  navigationsStarted,
  signIn,
  texts,
  useSignInPage,
  visibleView,
} from './harness.mjs';

const site = useSignInPage();

describe('an answer of me without a user shows the login view, silently', () => {
  const cases = [
    ['200 with user null', { status: 200, json: { user: null } }],
    ['200 without user', { status: 200, json: { authenticated: false } }],
    ['200 with an empty body', { status: 200, body: '' }],
    ['200 with a body that is not JSON', { status: 200, body: '<html>maintenance</html>' }],
    ['200 with the JSON literal null', { status: 200, body: 'null' }],
    ['401 signed out', { status: 401, json: { error: 'Non connecté' } }],
    ['500 with a user in the body', { status: 500, json: { user: { username: 'x' }, error: 'boom' } }],
  ];
  for (const [name, answer] of cases) {
    test(name, async () => {
      const s = await site.open({ api: { me: answer }, fakeClock: true });
      try {
        await eventually(async () => assert.equal(await visibleView(s.page), 'login'));
        const t = await texts(s.page);
        assert.equal(t.banner, null);
        assert.equal(t.loginErr, null);
        assert.equal(t.bootMsg, 'Vérification de la session…');
        await s.page.clock.runFor(100);
        assert.equal(await s.page.evaluate(() => document.activeElement.id), 'username');
        // Past every retry delay of the page: a retry would have started its request by now.
        await s.page.clock.runFor(120_000);
        assert.equal(await fetchesStarted(s.page, 'me'), 1, 'an HTTP answer is never retried');
        assert.equal(s.crm.calls.me, 1);
        assert.deepEqual(await navigationsStarted(s.page), []);
        assert.deepEqual(s.errors, []);
      } finally {
        await s.close();
      }
    });
  }
});

test('me is a credentialed GET with no body and no extra header', async () => {
  const s = await site.open({ api: { me: { status: 401, body: '' } } });
  try {
    await s.context.addCookies([
      { name: 'sid', value: 'abc123', domain: 'crm.test', path: '/', secure: true, httpOnly: true, sameSite: 'None' },
    ]);
    await s.page.reload();
    await eventually(async () => assert.equal(await visibleView(s.page), 'login'));
    const me = s.crm.of('me').at(-1);
    assert.equal(me.method, 'GET');
    assert.equal(me.url, `${SERVER}/travalto/api.php?action=me`);
    assert.equal(me.raw, null);
    assert.equal(me.headers.cookie, 'sid=abc123', 'the session cookie goes with the cross-origin request');
    assert.equal(me.headers['content-type'], undefined);
    assert.equal(me.headers.origin, site.pageServer.origin);
  } finally {
    await s.close();
  }
});

describe('a signed-in user is greeted and handed over to the CRM application', () => {
  const cases = [
    ['display name', { displayName: 'Marie Curie', username: 'mcurie' }, 'Bienvenue, Marie Curie…'],
    ['empty display name', { displayName: '', username: 'mcurie' }, 'Bienvenue, mcurie…'],
    ['no display name', { username: 'mcurie' }, 'Bienvenue, mcurie…'],
  ];
  for (const [name, user, greeting] of cases) {
    test(name, async () => {
      const s = await site.open({ api: { me: { json: { user } } }, fakeClock: true });
      try {
        const historyLength = await s.page.evaluate(() => history.length);
        await eventually(async () => assert.equal((await texts(s.page)).bootMsg, greeting));
        assert.equal(await visibleView(s.page), 'boot');
        await s.page.clock.runFor(249);
        assert.deepEqual(await navigationsStarted(s.page), [], 'no hand-over before 250 ms');
        const navigated = s.page.waitForURL(APP_URL);
        await s.page.clock.runFor(1);
        await navigated;
        assert.deepEqual(
          s.crm.documents.map((d) => d.url),
          [APP_URL],
        );
        assert.equal(await s.page.evaluate(() => history.length), historyLength, 'the sign-in page leaves no history entry');
      } finally {
        await s.close();
      }
    });
  }
});

// One session check against a silent server: attempts at 0, 6000 + 400 and 2 × 6000 + 400 + 900 ms,
// failure at 3 × 6000 + 1300 ms; then a pause of min(1000 + n × 500, 4000) ms before the next check.
function expectedSchedule() {
  const attempts = [];
  const failures = [];
  let start = 0;
  for (let n = 1; n <= 6; n++) {
    attempts.push(start, start + 6400, start + 13300);
    failures.push(start + 19300);
    start += 19300 + Math.min(1000 + n * 500, 4000);
  }
  return { attempts, failures };
}

test('a silent server: retry schedule, banner count and the stop after the sixth failed check', async () => {
  const s = await site.open({ api: { me: 'hang' }, fakeClock: true });
  const { page } = s;
  try {
    const { attempts, failures } = expectedSchedule();
    assert.deepEqual(failures, [19300, 40100, 61400, 83200, 105500, 128300]);
    await eventually(async () => assert.equal((await fetchTimes(page)).length, 1));
    const t0 = (await fetchTimes(page))[0].t;
    let now = 0;
    const runTo = async (t) => {
      await page.clock.runFor(t - now);
      now = t;
    };

    for (let n = 1; n <= 6; n++) {
      await runTo(failures[n - 1] - 1);
      let t = await texts(page);
      assert.equal(t.bootMsg, 'Vérification de la session…', `check ${n} still running`);
      assert.equal(t.banner, n === 1 ? null : `Connexion en cours… (essai ${n - 1})`);
      await runTo(failures[n - 1]);
      t = await texts(page);
      if (n < 6) {
        assert.equal(t.banner, `Connexion en cours… (essai ${n})`);
        assert.equal(t.bootMsg, 'Tentative de connexion au serveur…');
        assert.equal(t.view, 'boot');
      } else {
        assert.equal(t.banner, 'Serveur injoignable — vérifie ta connexion');
        assert.equal(t.view, 'login');
      }
    }
    await runTo(failures[5] + 120_000);
    const times = (await fetchTimes(page)).map((f) => {
      assert.equal(f.action, 'me');
      return f.t - t0;
    });
    assert.deepEqual(times, attempts, 'no automatic check after the sixth failure');
    assert.equal((await texts(page)).banner, 'Serveur injoignable — vérifie ta connexion');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
});

test('an HTTP error after failed checks hides the banner and shows the login view without an error', async () => {
  const s = await site.open({ api: { me: 'hang' }, fakeClock: true });
  try {
    await eventually(async () => assert.equal(s.crm.calls.me, 1));
    await s.page.clock.runFor(19300);
    assert.equal((await texts(s.page)).banner, 'Connexion en cours… (essai 1)');
    s.crm.set('me', { status: 500, body: 'Internal Server Error' });
    await s.page.clock.runFor(1500);
    await eventually(async () => assert.equal(await visibleView(s.page), 'login'));
    const t = await texts(s.page);
    assert.equal(t.banner, null);
    assert.equal(t.loginErr, null);
  } finally {
    await s.close();
  }
});

test('network failures are retried: three attempts per check, then the banner', async () => {
  const s = await site.open({ api: { me: 'fail' } });
  try {
    await eventually(async () => assert.equal((await texts(s.page)).banner, 'Connexion en cours… (essai 1)'), {
      timeout: 15_000,
    });
    assert.equal(s.crm.calls.me, 3);
    assert.equal((await texts(s.page)).bootMsg, 'Tentative de connexion au serveur…');
    s.crm.set('me', { json: { user: { displayName: 'Léa', username: 'lea' } } });
    await s.page.waitForURL(APP_URL, { timeout: 15_000 });
  } finally {
    await s.close();
  }
});

describe('offline and online', () => {
  test('while booting: offline only changes the banner; online hides it and checks at once', async () => {
    const s = await site.open({ api: { me: 'hang' }, fakeClock: true });
    try {
      await eventually(async () => assert.equal(s.crm.calls.me, 1));
      await s.context.setOffline(true);
      await eventually(async () =>
        assert.equal((await texts(s.page)).banner, 'Hors-ligne — reconnexion auto dès que possible'),
      );
      assert.equal(await visibleView(s.page), 'boot');
      await s.context.setOffline(false);
      await eventually(async () => assert.equal(s.crm.calls.me, 2), { timeout: 3000 });
      assert.equal((await texts(s.page)).banner, null);
      s.crm.set('me', { json: { user: { username: 'lea' } } });
      await s.page.evaluate(() => window.dispatchEvent(new Event('online')));
      await eventually(async () => assert.equal((await texts(s.page)).bootMsg, 'Bienvenue, lea…'));
    } finally {
      await s.close();
    }
  });

  const toLogin = async () => {};
  const toTwofa = async (s) => {
    s.crm.set('login', { status: 401, json: { requires_2fa: true } });
    await signIn(s.page);
    await eventually(async () => assert.equal(await visibleView(s.page), 'twofa'));
  };
  for (const [view, reach] of [
    ['login', toLogin],
    ['twofa', toTwofa],
  ]) {
    test(`online while the ${view} view shows hides the banner and starts no check`, async () => {
      const s = await site.open({ api: { me: { status: 401, body: '' } } });
      try {
        await eventually(async () => assert.equal(await visibleView(s.page), 'login'));
        await reach(s);
        await s.context.setOffline(true);
        await eventually(async () =>
          assert.equal((await texts(s.page)).banner, 'Hors-ligne — reconnexion auto dès que possible'),
        );
        await s.context.setOffline(false);
        // The page hides the banner and would start its check in the same handler.
        await eventually(async () => assert.equal((await texts(s.page)).banner, null));
        assert.equal(await fetchesStarted(s.page, 'me'), 1);
        assert.equal(s.crm.calls.me, 1);
        assert.equal(await visibleView(s.page), view);
      } finally {
        await s.close();
      }
    });
  }
});

describe('version in the footer', () => {
  const cases = [
    ['read through the bridge', { version: '0.1.23-rc.1' }, 'v0.1.23-rc.1', ['app_version']],
    ['bridge missing: built-in version', undefined, `v${PAGE_VERSION}`, null],
    ['bridge call rejected: built-in version', { reject: 'commande refusée' }, `v${PAGE_VERSION}`, ['app_version']],
  ];
  for (const [name, bridge, shown, commands] of cases) {
    test(name, async () => {
      const s = await site.open({ api: { me: 'hang' }, bridge });
      try {
        // The stand-in bridge answers at once: once its call is recorded, the page has had the
        // answer in the same task, before this later evaluation.
        await eventually(async () =>
          assert.deepEqual(
            await s.page.evaluate(() => window.__TRAVALTO_BRIDGE_CALLS__?.map((c) => c.command) ?? null),
            commands,
          ),
        );
        assert.equal((await texts(s.page)).version, shown);
        assert.deepEqual(s.errors, []);
      } finally {
        await s.close();
      }
    });
  }
});
