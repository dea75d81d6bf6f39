// The web build in a real headless browser with a touch screen: the page
// from build/web/site on a local server, driven by playwright-core through
// the chromium found on PATH (or in LANES_CHROMIUM).
// usage: node --test tests/web/browser_test.mjs   (after scripts/web --no-serve)
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.join(root, 'build/web/site');
const require = createRequire(path.join(root, 'build/web/node/package.json'));
const { chromium } = require('playwright-core');

// The phone: 360x640 CSS pixels at a pixel ratio of 3, which the page caps at 2.
const kView = { width: 360, height: 640 };
const kScreenRatio = 3;
// Buttons in the game's 540x960 reference screen, origin bottom left.
const kPlay = { x: 270, y: 250 };
const kSound = { x: 540 - 62, y: 70 };

function toPage(p) {
  return { x: (p.x / 540) * kView.width, y: kView.height - (p.y / 960) * kView.height };
}

function findChromium() {
  if (process.env.LANES_CHROMIUM) return process.env.LANES_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (scripts/setup installs Debian\'s); or set LANES_CHROMIUM');
}

// A static server for the site and the test scripts.
const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.sim': 'text/plain',
};
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let base = site, rel = decodeURIComponent(url.pathname);
    if (rel.startsWith('/scripts/')) { base = path.join(here, 'scripts'); rel = rel.slice(8); }
    if (rel === '/') rel = '/index.html';
    const file = path.join(base, path.normalize(rel));
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file)) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Distinct colours of an 8-bit RGB(A) PNG, as the browser's screenshots are.
function pngColours(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      assert.equal(data[8], 8, 'screenshot depth');
      channels = { 2: 3, 6: 4 }[data[9]];
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  const colours = new Set();
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let v = src[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                          v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      row[i] = v & 255;
    }
    for (let x = 0; x < width; x += 2) colours.add(row.readUIntBE(x * channels, 3));
    row.copy(prev);
  }
  return colours.size;
}

let browser, server, origin;

const kBrowserArgs = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                      '--no-first-run', '--disable-quic', '--use-angle=swiftshader',
                      '--enable-unsafe-swiftshader'];
// Sound may start without a gesture: only the test of the gesture asks for one.
function launch(args = ['--autoplay-policy=no-user-gesture-required']) {
  return chromium.launch({ executablePath: findChromium(), headless: true, args: [...kBrowserArgs, ...args] });
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'lanes.wasm')), 'build the site first: scripts/web --no-serve');
  server = await serve();
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function phone(on = browser) {
  const context = await on.newContext({
    viewport: kView, deviceScaleFactor: kScreenRatio, hasTouch: true, isMobile: true,
  });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  return { context, page, problems };
}

async function dump(page) {
  return JSON.parse(await page.evaluate(() => window.lanesDump()));
}

// Waits until the dump satisfies `ok`; the last dump in the message if not.
async function until(page, ok, what, ms = 20000) {
  const end = Date.now() + ms;
  let d = null;
  while (Date.now() < end) {
    d = await dump(page).catch(() => null);
    if (d && ok(d)) return d;
    await page.waitForTimeout(50);
  }
  assert.fail(`${what}; the last dump: ${JSON.stringify(d && { screen: d.screen, runState: d.runState, timeScale: d.timeScale, runner: d.runner, prefs: d.prefs })}`);
}

async function openGame(page, from = origin) {
  await page.goto(from + '/');
  return until(page, (d) => d.screen === 'MainMenu' && d.frame > 10, 'the main menu never came up');
}

// A tap at the centre of the shown, reachable button of that name in `d`,
// whose rectangle is in the canvas's pixels, origin bottom left.
async function press(page, d, name) {
  const b = d.buttons.find((x) => x.name === name && x.shown && x.reachable);
  assert.ok(b, `no ${name} to press among ${d.buttons.map((x) => x.name).join(', ')}`);
  const [x, y, w, h] = b.rect;
  const k = kView.width / (await page.evaluate(() => document.getElementById('canvas').width));
  await page.touchscreen.tap((x + w / 2) * k, kView.height - (y + h / 2) * k);
}

// Evaluates `fn` (which may be async) until it gives a truthy value, and
// returns that value; fails naming `what` if it does not within `ms`.
async function poll(page, fn, arg, what, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await page.evaluate(fn, arg).catch(() => null);
    if (v) return v;
    assert.ok(Date.now() < end, `waited in vain: ${what}`);
    await page.waitForTimeout(100);
  }
}

async function audioState(page) {
  return page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
}

// Hides the page (another tab in front, as switching apps does on a phone),
// or shows it again; a browser that keeps background tabs visible is told so.
async function setHidden(page, context, isHidden) {
  if (isHidden) await (await context.newPage()).bringToFront();
  else await page.bringToFront();
  const want = isHidden ? 'hidden' : 'visible';
  if (await page.evaluate(() => document.visibilityState) !== want) {
    await page.evaluate((v) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => v });
      document.dispatchEvent(new Event('visibilitychange'));
    }, want);
  }
}

async function tap(page, p) {
  const at = toPage(p);
  await page.touchscreen.tap(at.x, at.y);
}

// A one-finger swipe of a fifth of the screen's width over about 100 ms.
async function swipe(page, cdp, dx, dy) {
  const x = kView.width / 2, y = kView.height / 2, steps = 5;
  const point = (i) => [{ x: x + (dx * kView.width * 0.2 * i) / steps, y: y + (dy * kView.width * 0.2 * i) / steps }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(0) });
  for (let i = 1; i <= steps; i++) {
    await page.waitForTimeout(20);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(i) });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

describe('the web page on a phone', () => {
  test('the menu draws, at the capped pixel ratio', async () => {
    const { context, page, problems } = await phone();
    try {
      await openGame(page);
      await page.waitForTimeout(500);
      const size = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight };
      });
      assert.deepEqual(size, { w: 720, h: 1280, cssW: 360, cssH: 640 }, 'canvas fills the page at ratio 2');
      const shot = await page.locator('#canvas').screenshot();
      const colours = pngColours(shot);
      assert.ok(colours > 200, `the menu looks blank: ${colours} colours`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a tap on play starts a run, and swipes change lane', async () => {
    const { context, page, problems } = await phone();
    try {
      const cdp = await context.newCDPSession(page);
      // The track is the game's own random one: a run that crashes before its
      // swipes are in proves nothing either way, so it is played again.
      let lanes = null;
      for (let attempt = 0; attempt < 3 && !lanes; attempt++) {
        await openGame(page);
        await tap(page, kPlay);
        const d = await until(page, (x) => x.runState === 'Playing' && x.runner?.active,
                              'a tap on play started no run');
        assert.equal(d.runner.lane, 1);
        const seen = [];
        for (const [dx, lane] of [[-1, 0], [1, 1]]) {
          await swipe(page, cdp, dx, 0);
          const after = await until(page, (x) => x.runner.lane === lane || x.runState !== 'Playing',
                                    `a swipe did not reach lane ${lane}`);
          if (after.runState !== 'Playing') break;
          seen.push(after.runner.lane);
        }
        if (seen.length === 2) lanes = seen;
      }
      assert.deepEqual(lanes, [0, 1], 'every run crashed before its swipes were in');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a save survives a reload', async () => {
    const { context, page, problems } = await phone();
    try {
      let d = await openGame(page);
      assert.equal(d.prefs.issoundon, 'True', 'a new browser starts with the sound on');
      await tap(page, kSound);
      await until(page, (x) => x.prefs.issoundon === 'False', 'a tap on the sound switch saved nothing');
      // The write-back that follows the switch, not one still running from the start.
      const written = await page.evaluate(() => Module.lanesSavesWritten);
      await page.waitForFunction((n) => Module.lanesSavesIdle() && Module.lanesSavesWritten > n,
                                 written, { timeout: 10000 });
      await page.reload();
      d = await openGame(page);
      assert.equal(d.prefs.issoundon, 'False', 'the saved switch was lost in the reload');
      assert.equal(d.music.muted, true, 'the music plays although the switch is off');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('a hidden page pauses the run', async () => {
    const { context, page, problems } = await phone();
    try {
      await openGame(page);
      await tap(page, kPlay);
      await until(page, (x) => x.runState === 'Playing' && x.timeScale > 0, 'no run to hide');
      // Another tab in front hides this one, as switching apps does on a phone.
      const other = await context.newPage();
      await other.bringToFront();
      const state = await page.evaluate(() => document.visibilityState);
      if (state !== 'hidden') {
        // A browser that keeps background tabs visible: say so as it would.
        await page.evaluate(() => {
          Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
          document.dispatchEvent(new Event('visibilitychange'));
        });
      }
      const d = await until(page, (x) => x.timeScale === 0, 'the run went on behind a hidden page');
      const later = await dump(page);
      assert.equal(later.runner.z, d.runner.z, 'the runner moved while paused');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

describe('leaving the game', () => {
  test('yes to the exit question stops the game, and the page says the tab can close', async () => {
    const { context, page, problems } = await phone();
    try {
      await openGame(page);
      await page.keyboard.press('Escape');
      const d = await until(page, (x) => x.screen === 'ExitPopUp', 'Escape asked no exit question');
      // The button's rectangle is in the canvas's pixels, origin bottom left.
      const yes = d.buttons.find((b) => b.name === 'ExitYesButton' && b.reachable);
      assert.ok(yes, 'no yes button to press');
      const [x, y, w, h] = yes.rect;
      const k = kView.width / (await page.evaluate(() => document.getElementById('canvas').width));
      await page.touchscreen.tap((x + w / 2) * k, kView.height - (y + h / 2) * k);
      await page.waitForFunction(() => !document.getElementById('overlay').classList.contains('hidden'),
                                 null, { timeout: 10000 });
      assert.match(await page.textContent('#message'), /close this tab/);
      assert.ok(await page.isVisible('#again'), 'no way to play again');
      const stopped = await dump(page);
      assert.equal(stopped.quitRequested, true);
      await page.waitForTimeout(300);
      assert.equal((await dump(page)).frame, stopped.frame, 'the game went on after it quit');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

describe('the test mode', () => {
  test('?script= runs a lanes-sim script in fixed steps, a JSON line a dump, then "done"', async () => {
    const { context, page, problems } = await phone();
    try {
      const lines = [];
      page.on('console', (m) => { if (m.type() === 'log' && m.text().startsWith('{')) lines.push(m.text()); });
      await page.goto(origin + '/?script=/scripts/lanes.sim&seed=7');
      await page.waitForFunction(() => document.title === 'done', null, { timeout: 60000 });
      const dumps = lines.map((l) => JSON.parse(l));
      assert.equal(dumps.length, 3, lines.join('\n'));
      assert.deepEqual(dumps.map((d) => [d.frame, d.screen, d.runState]),
                       [[5, 'MainMenu', 'Start'], [65, 'HUDController', 'Playing'], [70, 'HUDController', 'Playing']]);
      assert.equal(dumps[2].runner.lane, 2, 'the scripted swipe moved no lane');
      assert.deepEqual(JSON.parse(await page.evaluate(() => window.lanesDump())).frame, 70);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
  test('?script= with a very long wait runs it in slices, and the page stays live', { timeout: 60000 }, async () => {
    const { context, page, problems } = await phone();
    try {
      await page.goto(origin + '/?script=' + encodeURIComponent('data:text/plain,frames 2\nwait 1000000000000'));
      // A dump, or a failure when the page does not answer within `ms`.
      const live = (ms) => Promise.race([
        dump(page), new Promise((_, no) => setTimeout(() => no(new Error('the page froze')), ms))]);
      let first = await live(5000);
      for (let i = 0; i < 100 && !(first && first.frame > 2); ++i) {
        await page.waitForTimeout(50);
        first = await live(5000);
      }
      assert.ok(first && first.frame > 2, 'the wait never started');
      await page.waitForTimeout(500);
      const later = await live(5000);
      assert.ok(later.frame > first.frame, `the wait goes on: ${first.frame} then ${later.frame}`);
      assert.notEqual(await page.title(), 'done');
      assert.deepEqual(problems, []);
    } finally {
      // A frozen page would hold its context open.
      await Promise.race([context.close(), new Promise((ok) => setTimeout(ok, 5000))]);
    }
  });
});

describe('sound on a phone', () => {
  test('the first touchend unlocks sound, which a touchstart alone does not', async () => {
    // A browser that lets sound start only after a gesture, Web Audio too, as
    // a phone's does; nothing here may count as one (page.evaluate would).
    const strict = await launch(['--autoplay-policy=document-user-activation-required',
                                 '--disable-features=AutoplayIgnoreWebAudio']);
    const { context, page, problems } = await phone(strict);
    try {
      const cdp = await context.newCDPSession(page);
      const quiet = async (expression) => (await cdp.send('Runtime.evaluate',
        { expression, returnByValue: true, userGesture: false })).result.value;
      const state = () => quiet('Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state');
      const waitFor = async (what, ok, ms) => {
        const end = Date.now() + ms;
        while (!ok(await quiet(what))) {
          assert.ok(Date.now() < end, `waited in vain for ${what}`);
          await page.waitForTimeout(50);
        }
      };
      await page.goto(origin + '/');
      await waitFor('window.lanesDump && JSON.parse(lanesDump()).frame', (f) => f > 10, 20000);
      assert.equal(await state(), 'suspended', 'sound ran before any gesture');
      assert.equal(await quiet('navigator.userActivation.hasBeenActive'), false);
      // On the track between the menu's buttons: a tap that presses nothing.
      const at = [{ x: kView.width / 2, y: kView.height * 0.45 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at });
      await page.waitForTimeout(300);
      assert.equal(await state(), 'suspended', 'a touchstart grants no gesture');
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await waitFor('Module.SDL2.audioContext.state', (s) => s === 'running', 5000);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      await strict.close();
    }
  });

  test('a hidden page is silent at once, and its sound comes back on return', async () => {
    const { context, page, problems } = await phone();
    try {
      await openGame(page);
      await page.waitForFunction(() => Module.SDL2?.audioContext?.state === 'running', null,
                                 { timeout: 5000 });
      assert.equal((await dump(page)).music.audible, true, 'the menu plays its music');
      await setHidden(page, context, true);
      await page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended', null,
                                 { timeout: 2000 });
      assert.equal((await dump(page)).music.audible, false, 'the game plays on in the background');
      await setHidden(page, context, false);
      await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null,
                                 { timeout: 2000 });
      await until(page, (d) => d.music.audible === true, 'the music did not come back');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

describe('no advert host on the page', () => {
  test('the store and the daily word offer no advert', async () => {
    const { context, page, problems } = await phone();
    try {
      let d = await openGame(page);
      await press(page, d, 'MenuButton');
      await until(page, (x) => x.buttons.some((b) => b.name === 'StoreButton' && b.reachable),
                  'MORE folded out no row');
      await page.waitForTimeout(1000);  // the row has slid into its place
      await press(page, await dump(page), 'StoreButton');
      d = await until(page, (x) => x.screen === 'STORE', 'the store did not open');
      const names = (x) => x.buttons.filter((b) => b.shown).map((b) => b.name);
      assert.ok(names(d).includes('BuyMagnet'), names(d).join(', '));
      for (const offer of ['GetCoinsButton', 'FreeCoinsButton'])
        assert.ok(!names(d).includes(offer), `the store offers ${offer} with no host to serve it`);
      await press(page, d, 'CloseStoreButton');
      // The menu comes back anew, its row folded in.
      d = await until(page, (x) => x.screen === 'MainMenu' &&
                      x.buttons.some((b) => b.name === 'MenuButton' && b.reachable), 'back to no menu');
      await press(page, d, 'MenuButton');
      await until(page, (x) => x.buttons.some((b) => b.name === 'DailyButton' && b.reachable),
                  'MORE folded out no row');
      await page.waitForTimeout(1000);
      await press(page, await dump(page), 'DailyButton');
      d = await until(page, (x) => x.screen === 'DailyChallengePannel', 'the daily word did not open');
      assert.ok(names(d).includes('ClaimButton'), names(d).join(', '));
      assert.ok(!names(d).includes('FreeCoinsButton'), 'the daily word offers a video');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});

// The site as scripts/web serves it (platform/web/serve.py), from a copy a
// test may build anew.
describe('the page as scripts/web serves it', () => {
  let copy, served, from;

  before(async () => {
    copy = fs.mkdtempSync(path.join(os.tmpdir(), 'lanes-site-'));
    for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(copy, f));
    served = spawn('/usr/bin/python3', [path.join(root, 'platform/web/serve.py'), copy, '--port', '0'],
                   { stdio: ['ignore', 'pipe', 'inherit'] });
    from = await new Promise((resolve, reject) => {
      let out = '';
      served.stdout.on('data', (b) => {
        out += b;
        const m = /serving (http:\/\/[\d.]+:\d+)\//.exec(out);
        if (m) resolve(m[1]);
      });
      served.on('exit', (code) => reject(new Error(`serve.py ended (${code}): ${out}`)));
    });
  });

  after(() => {
    served?.kill();
    if (copy) fs.rmSync(copy, { recursive: true, force: true });
  });

  function get(file, encoding) {
    return new Promise((resolve, reject) => {
      const headers = encoding === undefined ? {} : { 'Accept-Encoding': encoding };
      http.get(`${from}/${file}`, { headers }, (res) => {
        const parts = [];
        res.on('data', (b) => parts.push(b));
        res.on('end', () => resolve({ headers: res.headers, body: Buffer.concat(parts) }));
      }).on('error', reject);
    });
  }

  test('each file comes in the smallest coding the browser takes', async () => {
    const sizes = {};
    for (const file of ['index.html', 'lanes.js', 'lanes.wasm', 'lanes.data', 'manifest.webmanifest', 'sw.js']) {
      const plain = fs.readFileSync(path.join(copy, file));
      const cases = [
        ['gzip, deflate, br', 'br', (b) => zlib.brotliDecompressSync(b)],
        ['gzip, deflate', 'gzip', (b) => zlib.gunzipSync(b)],
        ['br;q=0, gzip;q=0.5', 'gzip', (b) => zlib.gunzipSync(b)],
        [undefined, undefined, (b) => b],
        ['identity', undefined, (b) => b],
      ];
      for (const [accept, coding, decode] of cases) {
        const r = await get(file, accept);
        assert.equal(r.headers['content-encoding'], coding, `${file} for "${accept}"`);
        assert.equal(r.headers.vary, 'Accept-Encoding', file);
        assert.equal(Number(r.headers['content-length']), r.body.length, file);
        assert.ok(decode(r.body).equals(plain), `${file} for "${accept}" is not the file`);
        sizes[`${file} ${coding ?? 'plain'}`] = r.body.length;
      }
    }
    assert.equal((await get('lanes.wasm', 'br')).headers['content-type'], 'application/wasm');
    assert.ok(sizes['lanes.wasm br'] < sizes['lanes.wasm plain'] / 2.5, JSON.stringify(sizes));
    assert.equal((await get('../../etc/passwd')).headers['content-length'] === undefined, false);
  });

  test('the page installs and plays offline, and a new build replaces its files', async () => {
    const { context, page, problems } = await phone();
    try {
      await openGame(page, from);
      // Installable: a manifest with its icons, and a worker that keeps the files.
      const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel=manifest]');
        const m = await (await fetch(link.href)).json();
        const icons = await Promise.all(m.icons.map(async (i) => {
          const r = await fetch(i.src);
          const bitmap = await createImageBitmap(await r.blob());
          return { sizes: i.sizes, purpose: i.purpose, type: r.headers.get('content-type'),
                   drawn: `${bitmap.width}x${bitmap.height}` };
        }));
        return { name: m.name, display: m.display, start: m.start_url, icons };
      });
      assert.equal(manifest.name, 'Endless Lanes');
      assert.equal(manifest.display, 'fullscreen');
      for (const want of ['192x192', '512x512'])
        assert.ok(manifest.icons.some((i) => i.sizes === want && i.drawn === want && i.type === 'image/png'),
                  JSON.stringify(manifest.icons));
      assert.ok(manifest.icons.some((i) => i.purpose === 'maskable'), JSON.stringify(manifest.icons));
      // One cache of this build's files, and the page in the worker's hands.
      const keptBefore = await poll(page, async (files) => {
        const names = (await caches.keys()).filter((k) => k.startsWith('lanes-'));
        if (names.length !== 1 || !navigator.serviceWorker.controller) return null;
        const urls = (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname);
        return files.every((f) => urls.includes('/' + f)) && names[0];
      }, ['index.html', 'lanes.js', 'lanes.wasm', 'lanes.data', 'manifest.webmanifest', 'icon-192.png'],
      'the worker never kept the files');

      await context.setOffline(true);
      await page.reload();
      await until(page, (d) => d.screen === 'MainMenu' && d.frame > 10, 'offline, the menu never came up');
      const colours = pngColours(await page.locator('#canvas').screenshot());
      assert.ok(colours > 200, `offline, the menu looks blank: ${colours} colours`);

      // A new build: another page, its worker and copies made as scripts/web makes them.
      await context.setOffline(false);
      const html = path.join(copy, 'index.html');
      fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace('</body>', '<!-- the next build -->\n</body>'));
      execFileSync('/usr/bin/python3', [path.join(root, 'platform/web/finish_site.py'), copy]);
      await page.reload();
      await poll(page, async (old) => {
        const names = (await caches.keys()).filter((k) => k.startsWith('lanes-'));
        return names.length === 1 && names[0] !== old;
      }, keptBefore, 'the new build never replaced the old one');
      await context.setOffline(true);
      await page.reload();
      await until(page, (d) => d.screen === 'MainMenu' && d.frame > 10, 'offline after the new build, no menu');
      assert.match(await page.content(), /the next build/, 'offline, the old build came back');
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  test('the safe-area insets reach the game: the pause button keeps clear of a notch', async () => {
    const pauseTop = async (insets) => {
      const { context, page, problems } = await phone();
      try {
        const cdp = await context.newCDPSession(page);
        await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
        await openGame(page, from);
        await tap(page, kPlay);
        const d = await until(page, (x) => x.runState === 'Playing' &&
                              x.buttons.some((b) => b.name === 'PauseButton'), 'no run to look at');
        const [, y, , h] = d.buttons.find((b) => b.name === 'PauseButton').rect;
        assert.deepEqual(problems, []);
        return y + h;
      } finally {
        await context.close();
      }
    };
    const plain = await pauseTop({});
    const notched = await pauseTop({ top: 48 });
    // 48 CSS pixels are 96 of the canvas's at its ratio of 2.
    assert.ok(Math.abs(plain - notched - 96) <= 1, `the pause button's top: ${plain} plain, ${notched} under a notch`);
  });
});
