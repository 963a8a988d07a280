// The look of the sign-in page: markup, a screenshot of each state with colours sampled at known
// points, element sizes, and the narrow-window layout.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import {
  PAGE_VERSION,
  deferred,
  eventually,
  shotDir,
  signIn,
  texts,
  useSignInPage,
  visibleView,
} from './harness.mjs';

const site = useSignInPage();
// A blank page of the shared browser that decodes screenshots, opened on first use.
let decoder;

const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
const PALETTE = {
  bg: hex('#06121F'),
  bgTop: hex('#07121E'),
  green: hex('#2D9E73'),
  mid: hex('#1FB87A'),
  light: hex('#16D08D'),
  orange: hex('#FFA500'),
};

// The accent gradient (135°: #2D9E73, #1FB87A at 50 %, #16D08D) at position t along its line.
function accentAt(t) {
  const [a, b, u] = t <= 0.5 ? [PALETTE.green, PALETTE.mid, t / 0.5] : [PALETTE.mid, PALETTE.light, (t - 0.5) / 0.5];
  return a.map((v, i) => v + (b[i] - v) * u);
}

// Where a point of a box lies along a 135° gradient line drawn over that box.
function accentPosition(box, x, y) {
  const len = (box.width + box.height) * Math.SQRT1_2;
  const d = ((x - (box.x + box.width / 2)) * Math.SQRT1_2 + (y - (box.y + box.height / 2)) * Math.SQRT1_2) / len;
  return d + 0.5;
}

function assertColour(actual, expected, tolerance, what) {
  const off = Math.max(...actual.map((v, i) => Math.abs(v - expected[i])));
  assert.ok(off <= tolerance, `${what}: got rgb(${actual}) expected about rgb(${expected.map(Math.round)}) (±${tolerance})`);
}

async function samplePixels(png, points) {
  decoder ??= await (await site.browser.newContext()).newPage();
  return decoder.evaluate(
    async ({ b64, points }) => {
      const img = new Image();
      img.src = `data:image/png;base64,${b64}`;
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = img.width;
      canvas.height = img.height;
      const g = canvas.getContext('2d', { willReadFrequently: true });
      g.drawImage(img, 0, 0);
      return points.map(([x, y]) => Array.from(g.getImageData(Math.floor(x), Math.floor(y), 1, 1).data.slice(0, 3)));
    },
    { b64: png.toString('base64'), points },
  );
}

async function shoot(page, name) {
  const png = await page.screenshot({ animations: 'disabled', caret: 'hide' });
  fs.writeFileSync(path.join(shotDir(), `${name}.png`), png);
  return png;
}

const box = async (page, selector) => {
  const b = await page.locator(selector).boundingBox();
  assert.ok(b, `${selector} is laid out`);
  return b;
};

// Layout size, unaffected by the rotation of the spinning rings.
const layoutSize = (page, selector) =>
  page.evaluate((sel) => {
    const el = document.querySelector(sel);
    return [el.offsetWidth, el.offsetHeight];
  }, selector);

const W = 1440;
const H = 900;

// The page while its session check never answers. Its clock stays still: on its own clock the
// page would give up that check after 6 s and show its first failure at 19.3 s, which a loaded
// machine reaches before a test has read the boot state through.
const openBooting = () => site.open({ api: { me: 'hang' }, fakeClock: true });

test('markup: texts, placeholders and field attributes', async () => {
  const s = await openBooting();
  try {
    const read = (sel, attr) =>
      s.page.evaluate(
        ([sel, attr]) => {
          const el = document.querySelector(sel);
          if (!el) return `missing ${sel}`;
          return attr ? el.getAttribute(attr) : el.textContent.replace(/\s+/g, ' ').trim();
        },
        [sel, attr],
      );
    const table = [
      ['html', 'lang', 'fr'],
      ['title', null, 'Travalto'],
      ['meta[name=viewport]', 'content', 'width=device-width, initial-scale=1'],
      ['.brand h1', null, 'Travalto'],
      ['.brand p', null, 'CRM des installateurs RGE'],
      ['#bootMsg', null, 'Vérification de la session…'],
      ['#netWarn.net-warn #netWarnText', null, 'Connexion en cours…'],
      ['#netWarn .dot', 'class', 'dot'],
      ['label[for=username]', null, 'Identifiant ou email'],
      ['#username', 'name', 'username'],
      ['#username', 'type', 'text'],
      ['#username', 'autocomplete', 'username'],
      ['#username', 'autocapitalize', 'off'],
      ['#username', 'autocorrect', 'off'],
      ['#username', 'required', ''],
      ['label[for=password]', null, 'Mot de passe'],
      ['#password', 'name', 'password'],
      ['#password', 'type', 'password'],
      ['#password', 'autocomplete', 'current-password'],
      ['#password', 'placeholder', '••••••••'],
      ['#password', 'required', ''],
      ['#loginForm', 'autocomplete', 'on'],
      ['#loginForm .row-end #forgotLink', null, 'Mot de passe oublié ?'],
      ['#forgotLink', 'href', null],
      ['#loginForm #loginBtn.btn-primary[type=submit] #loginBtnText', null, 'Se connecter'],
      ['#login > #signupBtn', null, 'Créer un compte'],
      ['#signupBtn', 'type', 'button'],
      ['#twofa', null, "Vérification 2FA Saisis le code à 6 chiffres de ton application d'authentification Vérifier Retour"],
      ['#twofaForm #totp.input.totp', 'inputmode', 'numeric'],
      ['#totp', 'type', 'text'],
      ['#totp', 'autocomplete', 'one-time-code'],
      ['#totp', 'maxlength', '6'],
      ['#totp', 'pattern', '[0-9]{6}'],
      ['#totp', 'placeholder', '······'],
      ['#totp', 'required', ''],
      ['#twofaForm #twofaBtn.btn-primary[type=submit] #twofaBtnText', null, 'Vérifier'],
      ['#twofa > #backToLogin', 'type', 'button'],
      ['.footer', null, `Travalto Desktop · v${PAGE_VERSION}`],
      ['.footer #version', null, `v${PAGE_VERSION}`],
      ['.logo svg', 'viewBox', '0 0 32 32'],
      ['.logo svg path', 'd', 'M16 4 L4 14 v14 h8 v-8 h8 v8 h8 V14 Z'],
    ];
    const got = [];
    for (const [sel, attr] of table) got.push([sel, attr, await read(sel, attr)]);
    assert.deepEqual(got, table);
    assert.match(await read('#username', 'placeholder'), /^[^@\s]+@[^@\s]+\.[a-z]+$/);
    const classes = await s.page.evaluate(() =>
      ['boot', 'login', 'twofa'].map((id) => document.getElementById(id).className),
    );
    assert.deepEqual(classes, ['card', 'card hidden', 'card hidden']);
    const outside = await s.page.evaluate(() => [
      document.querySelectorAll('link, img, iframe, script[src], [style*="url(http"]').length,
      [...document.styleSheets].every((sheet) => !sheet.href),
    ]);
    assert.deepEqual(outside, [0, true], 'nothing is loaded from elsewhere');
  } finally {
    await s.close();
  }
});

test('at load only the boot card, the brand and the footer show', async () => {
  const s = await openBooting();
  const { page } = s;
  try {
    assert.equal(await visibleView(page), 'boot');
    for (const sel of ['.brand', '#boot', '.footer']) assert.ok(await page.locator(sel).isVisible(), sel);
    for (const sel of ['#netWarn', '#loginErr', '#twofaErr', '#login', '#twofa']) {
      assert.equal(await page.locator(sel).boundingBox(), null, `${sel} takes no space`);
    }
    assert.equal(await page.locator('#loginErr').textContent(), '');
    assert.equal(await page.locator('#twofaErr').textContent(), '');
  } finally {
    await s.close();
  }
});

describe('each state looks right', () => {
  test('boot', async () => {
    const s = await openBooting();
    const { page } = s;
    try {
      const png = await shoot(page, 'boot');
      const logo = await box(page, '.logo');
      const card = await box(page, '#boot');
      const ring = await box(page, '.pulse');
      const footer = await box(page, '.footer');
      assert.deepEqual([logo.width, logo.height], [64, 64]);
      assert.equal(card.width, 380);
      assert.ok(Math.abs(card.x + card.width / 2 - W / 2) <= 1, 'card centred across');
      assert.ok(logo.y > 50 && card.y + card.height < H - 50, 'column centred down');
      assert.deepEqual(await layoutSize(page, '.pulse'), [28, 28]);
      assert.ok(Math.abs(footer.y + footer.height - (H - 16)) <= 1, 'footer 16 px above the bottom');

      const [topLeft, topRight, bottomLeft, bottomRight, ringHead, logoLeft, logoRight, logoDot] = await samplePixels(png, [
        [10, 10],
        [W - 10, 10],
        [10, H - 10],
        [W - 10, H - 10],
        [ring.x + ring.width / 2, ring.y + ring.height / 2 - 14 + 1], // the box turns; its centre does not
        [logo.x + 8, logo.y + 32],
        [logo.x + 56, logo.y + 32],
        [logo.x + 16 + 21.5, logo.y + 16 + 9.5],
      ]);
      assertColour(topRight, PALETTE.bgTop, 6, 'top of the page gradient');
      assertColour(bottomLeft, PALETTE.bg, 6, 'bottom of the page gradient');
      assert.ok(topLeft[1] - topRight[1] >= 10, `green halo top left: ${topLeft} vs ${topRight}`);
      assert.ok(bottomRight[2] - bottomLeft[2] >= 15, `blue halo bottom right: ${bottomRight} vs ${bottomLeft}`);
      assertColour(ringHead, PALETTE.green, 12, 'boot ring head');
      assertColour(logoLeft, accentAt(accentPosition(logo, logo.x + 8, logo.y + 32)), 8, 'logo gradient, left');
      assertColour(logoRight, accentAt(accentPosition(logo, logo.x + 56, logo.y + 32)), 8, 'logo gradient, right');
      assertColour(logoDot, PALETTE.bg, 10, 'logo dot');
    } finally {
      await s.close();
    }
  });

  test('login', async () => {
    const held = deferred();
    const s = await site.open({ api: { me: { status: 401, body: '' }, login: () => held.promise } });
    const { page } = s;
    try {
      await eventually(async () => assert.equal(await page.evaluate(() => document.activeElement.id), 'username'));
      // The focus ring's transition runs to its end before the picture.
      await page.evaluate(() =>
        Promise.all(document.getAnimations().filter((a) => a instanceof CSSTransition).map((a) => a.finished.catch(() => null))),
      );
      const png = await shoot(page, 'login');
      const card = await box(page, '#login');
      const btn = await box(page, '#loginBtn');
      assert.equal(card.width, 380);
      assert.equal((await box(page, '#username')).height, 44);
      assert.equal((await box(page, '#password')).height, 44);
      assert.equal(btn.height, 46);
      assert.equal(btn.width, 380 - 2 - 44);
      assert.equal((await box(page, '#signupBtn')).height, 42);

      const points = [
        [btn.x + 6, btn.y + btn.height / 2],
        [btn.x + btn.width / 2, btn.y + 5],
        [btn.x + btn.width - 6, btn.y + btn.height / 2],
      ];
      const samples = await samplePixels(png, points);
      samples.forEach((got, i) => assertColour(got, accentAt(accentPosition(btn, ...points[i])), 8, `primary button ${i}`));

      const style = await page.evaluate(() => {
        const cs = (sel) => getComputedStyle(document.querySelector(sel));
        return {
          focusBorder: cs('#username').borderTopColor,
          focusRing: cs('#username').boxShadow,
          buttonText: cs('#loginBtn').color,
          link: cs('#forgotLink').color,
          label: cs('label[for=username]').textTransform,
        };
      });
      assert.deepEqual(style, {
        focusBorder: 'rgba(45, 158, 115, 0.6)',
        focusRing: 'rgba(45, 158, 115, 0.12) 0px 0px 0px 3px',
        buttonText: 'rgb(6, 18, 31)',
        link: 'rgba(45, 158, 115, 0.95)',
        label: 'uppercase',
      });

      await signIn(page);
      await eventually(async () => assert.equal((await texts(page)).loginBtn, 'Connexion…'));
      assert.deepEqual(await layoutSize(page, '#loginBtn .spinner'), [14, 14]);
      const busy = await page.evaluate(() => {
        const cs = getComputedStyle(document.getElementById('loginBtn'));
        return [cs.opacity, cs.cursor];
      });
      assert.deepEqual(busy, ['0.65', 'wait']);
      held.resolve({ status: 401, body: '' });
    } finally {
      await s.close();
    }
  });

  test('twofa', async () => {
    const s = await site.open({
      api: { me: { status: 401, body: '' }, login: { status: 401, json: { requires_2fa: true } } },
    });
    const { page } = s;
    try {
      await eventually(async () => assert.equal(await visibleView(page), 'login'));
      await signIn(page);
      await eventually(async () => assert.equal(await visibleView(page), 'twofa'));
      await page.locator('#totp').pressSequentially('123');
      const png = await shoot(page, 'twofa');
      const btn = await box(page, '#twofaBtn');
      assert.equal((await box(page, '#twofa')).width, 380);
      assert.equal((await box(page, '#totp')).height, 44);
      assert.equal(btn.height, 46);
      assert.equal((await box(page, '#backToLogin')).height, 42);
      const [mid] = await samplePixels(png, [[btn.x + 6, btn.y + btn.height / 2]]);
      assertColour(mid, accentAt(accentPosition(btn, btn.x + 6, btn.y + btn.height / 2)), 8, 'primary button');
      const totp = await page.evaluate(() => {
        const cs = getComputedStyle(document.getElementById('totp'));
        return [cs.textAlign, cs.fontSize, cs.letterSpacing, cs.fontVariantNumeric];
      });
      assert.deepEqual(totp, ['center', '20px', '8px', 'tabular-nums']);
    } finally {
      await s.close();
    }
  });

  test('error shown', async () => {
    const s = await site.open({
      api: { me: { status: 401, body: '' }, login: { status: 403, json: { error: 'Identifiants invalides' } } },
    });
    const { page } = s;
    try {
      await eventually(async () => assert.equal(await visibleView(page), 'login'));
      const before = await box(page, '#loginForm');
      await signIn(page);
      await eventually(async () => assert.equal((await texts(page)).loginErr, 'Identifiants invalides'));
      await page.mouse.move(0, 0);
      const png = await shoot(page, 'error');
      const err = await box(page, '#loginErr');
      const form = await box(page, '#loginForm');
      assert.equal(err.width, 380 - 2 - 44);
      assert.ok(Math.abs(form.y - (err.y + err.height + 14)) <= 1, 'form 14 px below the error box');
      assert.ok(form.y > before.y, 'the error box pushes the form down');
      const [inside, above] = await samplePixels(png, [
        [err.x + 5, err.y + err.height / 2],
        [err.x + 5, err.y - 10],
      ]);
      const rise = inside.map((v, i) => v - above[i]);
      assert.ok(rise[0] >= 12 && rise[0] >= rise[1] + 8 && rise[0] >= rise[2] + 8, `red error fill: ${inside} over ${above}`);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loginErr')).color), 'rgb(255, 180, 180)');
    } finally {
      await s.close();
    }
  });

  test('banner shown', async () => {
    const s = await site.open({ api: { me: 'fail' } });
    const { page } = s;
    try {
      await eventually(async () => assert.equal((await texts(page)).banner, 'Connexion en cours… (essai 1)'), {
        timeout: 15_000,
      });
      const png = await shoot(page, 'banner');
      const banner = await box(page, '#netWarn');
      const dot = await box(page, '#netWarn .dot');
      assert.equal(banner.y, 16);
      assert.ok(Math.abs(banner.x + banner.width / 2 - W / 2) <= 1, 'banner centred');
      assert.deepEqual([dot.width, dot.height], [8, 8]);
      const [dotCentre, inside, below] = await samplePixels(png, [
        [dot.x + 4, dot.y + 4],
        [banner.x + 4, banner.y + banner.height / 2],
        [banner.x + 4, banner.y + banner.height + 8],
      ]);
      assertColour(dotCentre, PALETTE.orange, 12, 'banner dot');
      assert.ok(inside[0] - below[0] >= 15 && inside[2] <= below[2] + 2, `amber banner fill: ${inside} over ${below}`);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('netWarn')).color), 'rgb(255, 209, 138)');
      const onTop = await page.evaluate(() => {
        const r = document.getElementById('netWarn').getBoundingClientRect();
        return document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2).closest('#netWarn') !== null;
      });
      assert.ok(onTop, 'the banner is above everything else');
    } finally {
      await s.close();
    }
  });
});

test('a narrow window keeps 16 px each side of the card and never scrolls', async () => {
  const s = await site.open({
    api: { me: { status: 401, body: '' } },
    viewport: { width: 360, height: 560 },
  });
  const { page } = s;
  try {
    await eventually(async () => assert.equal(await visibleView(page), 'login'));
    const card = await box(page, '#login');
    assert.deepEqual([card.x, card.width], [16, 328]);
    const scrolled = await page.evaluate(() => {
      window.scrollTo(0, 1000);
      document.scrollingElement.scrollTop = 1000;
      return [window.scrollX, window.scrollY, document.scrollingElement.scrollTop];
    });
    assert.deepEqual(scrolled, [0, 0, 0]);
    await shoot(page, 'narrow');
  } finally {
    await s.close();
  }
});
