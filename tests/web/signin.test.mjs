// Sign-in, the second factor, "Retour", and the reset and sign-up navigation.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  APP_URL,
  RESET_URL,
  SERVER,
  SIGNUP_URL,
  deferred,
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

const SIGNED_OUT = { status: 401, body: '' };
const NEEDS_CODE = { status: 401, json: { requires_2fa: true } };

async function atLogin(options = {}) {
  const s = await site.open({ ...options, api: { me: SIGNED_OUT, ...options.api } });
  await eventually(async () => assert.equal(await visibleView(s.page), 'login'));
  return s;
}

async function atTwofa(options = {}, username = 'marie@exemple.fr', password = 'secret') {
  const s = await atLogin({ ...options, api: { login: NEEDS_CODE, ...options.api } });
  await signIn(s.page, username, password);
  await eventually(async () => assert.equal(await visibleView(s.page), 'twofa'));
  return s;
}

test('sign-in sends the trimmed user name and the password as typed, then hands over with the session cookie', async () => {
  const held = deferred();
  const s = await atLogin({
    api: {
      login: () =>
        held.promise.then(() => ({
          status: 200,
          json: { ok: true },
          headers: { 'Set-Cookie': 'sid=s3ss10n; Path=/; Secure; HttpOnly; SameSite=None' },
        })),
    },
    fakeClock: true,
  });
  const { page } = s;
  try {
    const historyLength = await page.evaluate(() => history.length);
    await signIn(page, '  marie@exemple.fr \t', '  mot de passe  ');
    await eventually(async () => assert.equal(s.crm.calls.login, 1));
    let t = await texts(page);
    assert.equal(t.loginBtn, 'Connexion…');
    assert.equal(t.loginBtnDisabled, true);
    assert.equal(await page.locator('#loginBtn .spinner').count(), 1);
    await page.press('#password', 'Enter');
    assert.equal(await fetchesStarted(page, 'login'), 1, 'a busy button stops submission by Enter');

    const [login] = s.crm.of('login');
    assert.equal(login.method, 'POST');
    assert.equal(login.url, `${SERVER}/travalto/api.php?action=login`);
    assert.equal(login.headers['content-type'], 'application/json');
    assert.deepEqual(JSON.parse(login.raw), { username: 'marie@exemple.fr', password: '  mot de passe  ' });

    held.resolve();
    await eventually(async () => assert.equal((await texts(page)).loginBtn, 'Chargement…'));
    t = await texts(page);
    assert.equal(t.loginBtnDisabled, true);
    assert.equal(t.loginErr, null);
    await page.clock.runFor(199);
    assert.deepEqual(await navigationsStarted(page), []);
    const navigated = page.waitForURL(APP_URL);
    await page.clock.runFor(1);
    await navigated;
    assert.equal(s.crm.documents.length, 1);
    assert.equal(s.crm.documents[0].headers.cookie, 'sid=s3ss10n', 'the cookie set on sign-in reaches the CRM application');
    assert.equal(await page.evaluate(() => history.length), historyLength);
  } finally {
    await s.close();
  }
});

describe('answers of login', () => {
  const HANDOVER = Symbol('hand-over');
  const TWOFA = Symbol('second factor');
  const cases = [
    ['401 requiring a second factor', NEEDS_CODE, TWOFA],
    ['200 requiring a second factor', { status: 200, json: { requires_2fa: 1 } }, TWOFA],
    ['401 without a body', { status: 401, body: '' }, 'Erreur 401'],
    ['403 with an error text', { status: 403, json: { error: 'Identifiants invalides' } }, 'Identifiants invalides'],
    ['200 with an error text', { status: 200, json: { error: 'Compte suspendu' } }, 'Compte suspendu'],
    ['500 with a body that is not JSON', { status: 500, body: '<h1>Oups</h1>' }, 'Erreur 500'],
    ['200 with a body that is not JSON', { status: 200, body: 'OK' }, HANDOVER],
    ['200 with an empty body', { status: 200, body: '' }, HANDOVER],
    ['204', { status: 204, body: '' }, HANDOVER],
  ];
  for (const [name, answer, outcome] of cases) {
    test(name, async () => {
      const s = await atLogin({ api: { login: answer }, fakeClock: true });
      const { page } = s;
      try {
        await signIn(page, 'marie@exemple.fr', 'secret');
        if (outcome === HANDOVER) {
          await eventually(async () => assert.equal((await texts(page)).loginBtn, 'Chargement…'));
          await page.clock.runFor(200);
          await page.waitForURL(APP_URL);
          return;
        }
        if (outcome === TWOFA) {
          await eventually(async () => assert.equal(await visibleView(page), 'twofa'));
          await page.clock.runFor(100);
          assert.equal(await page.evaluate(() => document.activeElement.id), 'totp');
          const t = await texts(page);
          assert.equal(t.loginBtn, 'Se connecter');
          assert.equal(t.loginBtnDisabled, false);
          assert.equal(t.loginErr, null);
        } else {
          await eventually(async () => assert.equal((await texts(page)).loginErr, outcome));
          const t = await texts(page);
          assert.equal(t.view, 'login');
          assert.equal(t.loginBtn, 'Se connecter');
          assert.equal(t.loginBtnDisabled, false);
          assert.equal(await page.inputValue('#username'), 'marie@exemple.fr');
          assert.equal(await page.inputValue('#password'), 'secret');
        }
        // Past every retry delay of the page: a retry would have started its request by now.
        await page.clock.runFor(60_000);
        assert.equal(await fetchesStarted(page, 'login'), 1, 'an HTTP answer is never retried');
        assert.equal(s.crm.calls.login, 1);
        assert.deepEqual(await navigationsStarted(page), []);
      } finally {
        await s.close();
      }
    });
  }
});

test('a server error text is shown as text, never as markup', async () => {
  const hostile = '<img src="x" onerror="window.__pwned = true"><b>Mot de passe incorrect</b>';
  const s = await atLogin({ api: { login: { status: 401, json: { error: hostile } } } });
  try {
    await signIn(s.page);
    await eventually(async () => assert.equal((await texts(s.page)).loginErr, hostile));
    // No element was made of the text, so no handler of it can run later.
    assert.equal(await s.page.locator('#loginErr *').count(), 0);
    assert.equal(await s.page.evaluate(() => window.__pwned), undefined);
  } finally {
    await s.close();
  }
});

test('a new submission clears the previous error while it runs', async () => {
  const held = deferred();
  const s = await atLogin({
    api: { login: [{ status: 401, json: { error: 'Identifiants invalides' } }, () => held.promise] },
  });
  try {
    await signIn(s.page);
    await eventually(async () => assert.equal((await texts(s.page)).loginErr, 'Identifiants invalides'));
    await s.page.click('#loginBtn');
    await eventually(async () => assert.equal(s.crm.calls.login, 2));
    const t = await texts(s.page);
    assert.equal(t.loginErr, null);
    assert.equal(await s.page.locator('#loginErr').textContent(), '');
    assert.equal(t.loginBtn, 'Connexion…');
    held.resolve({ status: 429, body: '' });
    await eventually(async () => assert.equal((await texts(s.page)).loginErr, 'Erreur 429'));
  } finally {
    await s.close();
  }
});

test('a silent server: three sign-in attempts within 12 s limits, then the unreachable message', async () => {
  const s = await atLogin({ api: { login: 'hang' }, fakeClock: true });
  const { page } = s;
  try {
    await signIn(page);
    await eventually(async () => assert.equal(s.crm.calls.login, 1));
    await page.clock.runFor(37_299);
    let t = await texts(page);
    assert.equal(t.loginErr, null);
    assert.equal(t.loginBtn, 'Connexion…');
    await page.clock.runFor(1);
    t = await texts(page);
    assert.equal(t.loginErr, 'Impossible de joindre le serveur. Réessaie dans un instant.');
    assert.equal(t.loginBtn, 'Se connecter');
    assert.equal(t.loginBtnDisabled, false);
    const times = (await fetchTimes(page)).filter((f) => f.action === 'login').map((f) => f.t);
    assert.deepEqual(
      times.map((x) => x - times[0]),
      [0, 12_400, 25_300],
    );
  } finally {
    await s.close();
  }
});

test('an unreachable server during sign-in and during the code check', async () => {
  const s = await atLogin({ api: { login: 'fail' } });
  try {
    await signIn(s.page);
    await eventually(
      async () =>
        assert.equal((await texts(s.page)).loginErr, 'Impossible de joindre le serveur. Réessaie dans un instant.'),
      { timeout: 15_000 },
    );
    assert.equal(s.crm.calls.login, 3);
    s.crm.set('login', [NEEDS_CODE, 'fail']);
    await s.page.click('#loginBtn');
    await eventually(async () => assert.equal(await visibleView(s.page), 'twofa'));
    await s.page.locator('#totp').pressSequentially('123456');
    await eventually(async () => assert.equal((await texts(s.page)).twofaErr, 'Impossible de vérifier le code. Réessaie.'), {
      timeout: 15_000,
    });
    const t = await texts(s.page);
    assert.equal(t.twofaBtn, 'Vérifier');
    assert.equal(t.twofaBtnDisabled, false);
    assert.equal(await s.page.inputValue('#totp'), '123456');
    assert.equal(s.crm.calls.login, 7);
  } finally {
    await s.close();
  }
});

describe('the code field keeps digits only and submits six of them at once', () => {
  const cases = [
    ['typed with letters, spaces and dashes', (p) => p.locator('#totp').pressSequentially('1a 2b3-c4 5x6'), '123456'],
    ['nine digits pasted', (p) => p.keyboard.insertText('987654321'), '987654'],
    ['pasted with letters', (p) => p.keyboard.insertText('12ab34'), null],
    ['five digits typed', (p) => p.locator('#totp').pressSequentially('12345'), null],
  ];
  for (const [name, enter, submitted] of cases) {
    test(name, async () => {
      const held = deferred();
      const s = await atTwofa({ api: { login: [NEEDS_CODE, () => held.promise] }, fakeClock: true }, ' bob ', ' p w ');
      const { page } = s;
      try {
        await page.focus('#totp');
        await enter(page);
        if (submitted === null) {
          assert.equal(await fetchesStarted(page, 'login'), 1, 'nothing sent');
          assert.equal(s.crm.calls.login, 1);
          assert.match(await page.inputValue('#totp'), /^\d{0,5}$/);
          return;
        }
        assert.equal(await page.inputValue('#totp'), submitted);
        await eventually(async () => assert.equal(s.crm.calls.login, 2));
        assert.deepEqual(s.crm.of('login')[1].body, { username: 'bob', password: ' p w ', totp_code: submitted });
        const t = await texts(page);
        assert.equal(t.twofaBtn, 'Vérification…');
        assert.equal(t.twofaBtnDisabled, true);
        await page.keyboard.press('Backspace');
        await page.keyboard.type('7');
        assert.equal(await fetchesStarted(page, 'login'), 2, 'no second request while one is running');
        held.resolve({ status: 200, json: { ok: true } });
        await eventually(async () => assert.equal((await texts(page)).twofaBtn, 'Chargement…'));
        await page.clock.runFor(200);
        await page.waitForURL(APP_URL);
      } finally {
        await s.close();
      }
    });
  }

  test('a short code submitted by the button sends nothing', async () => {
    const s = await atTwofa();
    try {
      await s.page.fill('#totp', '12345');
      await s.page.click('#twofaBtn');
      assert.equal(await fetchesStarted(s.page, 'login'), 1);
      assert.equal(s.crm.calls.login, 1);
      assert.equal(await s.page.evaluate(() => document.getElementById('totp').validity.valid), false);
      assert.equal(await visibleView(s.page), 'twofa');
    } finally {
      await s.close();
    }
  });
});

describe('answers of the code check', () => {
  const cases = [
    ['401 with an error text', { status: 401, json: { error: 'Code invalide' } }, 'Code invalide'],
    ['500 without a body', { status: 500, body: '' }, 'Erreur 500'],
    ['401 asking for the second factor again', NEEDS_CODE, 'Erreur 401'],
    ['200 with an error text', { status: 200, json: { error: 'Code expiré' } }, 'Code expiré'],
    ['200 asking for the second factor (not examined)', { status: 200, json: { requires_2fa: true } }, null],
  ];
  for (const [name, answer, error] of cases) {
    test(name, async () => {
      const s = await atTwofa({ api: { login: [NEEDS_CODE, answer, { status: 200, json: {} }] } });
      const { page } = s;
      try {
        await page.locator('#totp').pressSequentially('246810');
        if (error === null) {
          await page.waitForURL(APP_URL);
          return;
        }
        await eventually(async () => assert.equal((await texts(page)).twofaErr, error));
        const t = await texts(page);
        assert.equal(t.view, 'twofa');
        assert.equal(t.twofaBtn, 'Vérifier');
        assert.equal(t.twofaBtnDisabled, false);
        assert.equal(await page.inputValue('#totp'), '246810', 'the code is kept');
        // The pending credentials survive an error: the next try sends them again.
        await page.click('#twofaBtn');
        await page.waitForURL(APP_URL);
        assert.deepEqual(s.crm.of('login')[2].body, { username: 'marie@exemple.fr', password: 'secret', totp_code: '246810' });
      } finally {
        await s.close();
      }
    });
  }
});

test('"Retour" forgets the pending credentials and keeps the sign-in fields', async () => {
  const s = await atTwofa({ api: { login: [NEEDS_CODE, { status: 401, json: { error: 'Code invalide' } }] } });
  const { page } = s;
  try {
    await page.locator('#totp').pressSequentially('111111');
    await eventually(async () => assert.equal((await texts(page)).twofaErr, 'Code invalide'));
    await page.click('#backToLogin');
    const t = await texts(page);
    assert.equal(t.view, 'login');
    assert.equal(t.twofaErr, null);
    assert.equal(await page.locator('#twofaErr').textContent(), '');
    assert.equal(await page.inputValue('#totp'), '');
    assert.equal(await page.inputValue('#username'), 'marie@exemple.fr');
    assert.equal(await page.inputValue('#password'), 'secret');

    // A code check started now carries the code alone.
    s.crm.set('login', { status: 401, json: { error: 'Code invalide' } });
    await page.evaluate(() => {
      document.getElementById('totp').value = '222222';
      document.getElementById('twofaForm').requestSubmit();
    });
    await eventually(async () => assert.equal(s.crm.calls.login, 3));
    assert.deepEqual(JSON.parse(s.crm.of('login')[2].raw), { totp_code: '222222' });

    // A new sign-in asking for a code again uses the new credentials.
    s.crm.set('login', [NEEDS_CODE, { status: 200, json: {} }]);
    await page.evaluate(() => document.getElementById('backToLogin').click());
    await signIn(page, 'paul', 'autre');
    await eventually(async () => assert.equal(await visibleView(page), 'twofa'));
    await page.locator('#totp').pressSequentially('333333');
    await page.waitForURL(APP_URL);
    assert.deepEqual(s.crm.of('login').at(-1).body, { username: 'paul', password: 'autre', totp_code: '333333' });
  } finally {
    await s.close();
  }
});

describe('reset and sign-up pages replace the sign-in page', () => {
  const cases = [
    ['"Mot de passe oublié ?"', '#forgotLink', RESET_URL],
    ['"Créer un compte"', '#signupBtn', SIGNUP_URL],
  ];
  for (const [name, selector, target] of cases) {
    test(name, async () => {
      const s = await atLogin();
      try {
        const historyLength = await s.page.evaluate(() => history.length);
        await s.page.click(selector);
        await s.page.waitForURL(target);
        assert.deepEqual(
          s.crm.documents.map((d) => d.url),
          [target],
        );
        assert.equal(s.crm.calls.login, 0, 'nothing is submitted');
        assert.equal(await s.page.evaluate(() => history.length), historyLength);
      } finally {
        await s.close();
      }
    });
  }
});
