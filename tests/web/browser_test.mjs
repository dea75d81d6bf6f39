// The web build in a real headless browser with a touch screen: the page
// from build/web/site on a local server, driven by playwright-core through
// the chromium found on PATH (or in LANES_CHROMIUM).
// usage: node --test tests/web/browser_test.mjs   (after scripts/web --no-serve)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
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

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'lanes.wasm')), 'build the site first: scripts/web --no-serve');
  server = await serve();
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function phone() {
  const context = await browser.newContext({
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

async function openGame(page) {
  await page.goto(origin + '/');
  return until(page, (d) => d.screen === 'MainMenu' && d.frame > 10, 'the main menu never came up');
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
