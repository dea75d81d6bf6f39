// The web page's figures: download sizes (raw, gzipped and brotli, as a
// server would send them) and the time from navigation to the first frame on screen, on a
// local server in headless Chromium (median of several fresh loads).
// usage: node bench/web.mjs [LOADS]   (after scripts/web --no-serve)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = path.join(root, 'build/web/site');
const require = createRequire(path.join(root, 'build/web/node/package.json'));
const { chromium } = require('playwright-core');
const loads = Number(process.argv[2] || 7);

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const rel = new URL(req.url, 'http://localhost').pathname;
  const file = path.join(site, rel === '/' ? 'index.html' : path.normalize(rel));
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) return res.writeHead(404).end();
  res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));

// The brotli column is the copy scripts/web serves to a browser that takes it.
console.log('file          bytes    gzipped     brotli');
for (const f of ['index.html', 'lanes.js', 'lanes.wasm', 'lanes.data']) {
  const b = fs.readFileSync(path.join(site, f));
  const br = fs.existsSync(path.join(site, f + '.br')) ? fs.statSync(path.join(site, f + '.br')).size : '-';
  console.log(`${f.padEnd(12)} ${String(b.length).padStart(8)} ${String(zlib.gzipSync(b, { level: 9 }).length).padStart(10)} ${String(br).padStart(10)}`);
}

const chromiumPath = process.env.LANES_CHROMIUM || execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const times = [];
for (let i = 0; i < loads; i++) {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.Module && Module.lanesFirstFrameMs !== undefined, null, { timeout: 30000 });
  times.push(await page.evaluate(() => Module.lanesFirstFrameMs));
  await context.close();
}
await browser.close();
server.close();
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`first frame after navigation: median ${median.toFixed(0)} ms, ` +
            `min ${times[0].toFixed(0)} ms, max ${times[times.length - 1].toFixed(0)} ms (${loads} loads)`);
