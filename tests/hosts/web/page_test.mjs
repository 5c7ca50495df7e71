// SPDX-License-Identifier: MIT
// The page in hosts/web/ in headless Chromium, served from localhost: XBM files
// drawn with the pixels and offered as the PBM and PNG that xbmtool
// writes, PNG files (those that bend the chunk rules too) turned into
// xbmtool's XBM text byte for byte (with a
// hot spot too, and refused as xbmtool refuses one outside), the
// module's errors shown with their message, and all of it again offline,
// from the service worker's cache, once the server is gone.
//
//   node tests/hosts/web/page_test.mjs --xbmtool PATH --modules DIR [--chromium PATH]
//
// DIR holds the node_modules where `npm ci` put playwright-core (from
// tests/hosts/web/package-lock.json). Playwright starts the given Chromium; it
// never downloads one.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const { values: options } = parseArgs({
  options: {
    xbmtool: { type: 'string' },
    chromium: { type: 'string', default: process.env.CHROMIUM },
    modules: { type: 'string' },
  },
});
if (!options.xbmtool || !options.modules) {
  console.error('usage: page_test.mjs --xbmtool PATH --modules DIR [--chromium PATH]');
  process.exit(2);
}
// Users' browsers are not always Debian's: --chromium or CHROMIUM names
// one, else the first chromium on PATH.
const browserPath = options.chromium || (process.env.PATH || '').split(path.delimiter)
  .map((dir) => path.join(dir, 'chromium')).find((file) => fs.existsSync(file));
if (!browserPath) {
  console.error('page_test.mjs: no chromium on PATH; name one with --chromium or CHROMIUM');
  process.exit(2);
}
const { chromium } = createRequire(path.join(path.resolve(options.modules), 'noop.js'))('playwright-core');
const webRoot = path.join(top, 'hosts/web');
const pngDir = path.join(top, 'tests/hosts/xbmtool/images/png');
// Files that bend PNG's chunk rules: read, or refused, as xbmtool does.
const chunkCasesDir = path.join(top, 'tests/data/png_chunks');

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok' : 'FAIL'} - ${what}${!ok && detail ? `\n  ${detail}` : ''}`);
  if (!ok) failures++;
}

// What xbmtool gives, run in a folder of its own.
const xbmtool = path.resolve(options.xbmtool);
const scratch = fs.mkdtempSync(path.join(process.env.TMPDIR || '/tmp', 'web-test-'));
function tool(...args) {
  const run = spawnSync(xbmtool, args, { cwd: scratch });
  return { status: run.status, stderr: run.stderr.toString() };
}
function toolPbm(xbmFile) {
  return execFileSync(xbmtool, ['decode', '--to', 'pbm', xbmFile, '-'], { cwd: scratch });
}
function toolXbm(pngFile, name, invert, threshold, hotSpot) {
  const out = path.join(scratch, 'out.xbm');
  fs.rmSync(out, { force: true });
  const run = tool('encode', ...(invert ? ['--invert'] : []),
    ...(threshold === undefined ? [] : ['--threshold', String(threshold)]),
    ...(hotSpot === undefined ? [] : ['--hot-spot', `${hotSpot.x},${hotSpot.y}`]), '--name', name, pngFile, out);
  return run.status === 0 ? fs.readFileSync(out, 'latin1') : { error: run.stderr };
}
// A PNG's width and height, from its IHDR chunk.
function pngSize(pngFile) {
  const bytes = fs.readFileSync(pngFile);
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// The page's files as a plain static server gives them.
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.json': 'application/json',
};
const server = http.createServer((request, response) => {
  const pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const file = path.join(webRoot, pathname.endsWith('/') ? `${pathname}index.html` : pathname);
  if (!file.startsWith(webRoot + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, {
    'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
  });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://localhost:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: path.resolve(browserPath),
  // Playwright adds --headless and a new, empty --user-data-dir itself, and
  // --no-sandbox unless asked for the sandbox, which root cannot have.
  chromiumSandbox: process.getuid?.() !== 0,
  args: [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
  ],
});

try {
  const context = await browser.newContext();
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(message.text());
  });

  async function load(what) {
    const failed = await page.goto(base)
      .then(() => page.waitForSelector('body[data-ready="true"]', { timeout: 20000 }))
      .then(() => '', (error) => error.message.split('\n')[0]);
    const shown = failed && (await page.textContent('#error').catch(() => ''));
    check(!failed, `${what}: the page loads the package`, `${failed}\n  page: ${shown}`);
    return !failed;
  }

  async function open(file) {
    await page.evaluate(() => delete document.body.dataset.opened);
    await page.setInputFiles('#file', file);
    await page.waitForFunction((name) => document.body.dataset.opened === name, path.basename(file));
  }

  const downloaded = (id) => page.evaluate(async (link) => {
    const href = document.getElementById(link).getAttribute('href');
    return href ? Array.from(new Uint8Array(await (await fetch(href)).arrayBuffer())) : null;
  }, id);

  let checkXbm = async function (file, what) {
    const name = path.basename(file);
    await open(file);
    const pbm = toolPbm(file);
    const [width, height] = pbm.toString('latin1').split('\n')[1].split(' ').map(Number);
    const raster = pbm.subarray(pbm.length - Math.ceil(width / 8) * height);
    const size = await page.textContent('#size');
    check(size.startsWith(`${width} × ${height} pixels`), `${what}: ${name} shows its size`, size);
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      return { width: canvas.width, height: canvas.height, black: Array.from(data.filter((_, i) => i % 4 === 0), (v) => (v === 0 ? 1 : 0)) };
    });
    let wrong = shown.width === width && shown.height === height ? 0 : -1;
    for (let y = 0; wrong === 0 && y < height; y++)
      for (let x = 0; x < width; x++)
        if (shown.black[y * width + x] !== ((raster[y * Math.ceil(width / 8) + (x >> 3)] >> (7 - (x & 7))) & 1)) wrong++;
    check(wrong === 0, `${what}: ${name} drawn with the pixels xbmtool decodes`, `${wrong} pixels differ`);
    const pbmOffered = await downloaded('download-pbm');
    check(pbmOffered && Buffer.from(pbmOffered).equals(pbm), `${what}: ${name} offered as xbmtool's PBM`);
    await page.waitForSelector('#download-png[href]', { state: 'attached', timeout: 5000 });
    // The PNG offered, read back by the page's PNG reader.
    const fromPng = await page.evaluate(async () => {
      const href = document.getElementById('download-png').getAttribute('href');
      const { decodePng } = await import('./png.js');
      const image = await decodePng(new Uint8Array(await (await fetch(href)).arrayBuffer()));
      return { width: image.width, height: image.height, data: Array.from(image.data) };
    });
    check(fromPng.width === width && fromPng.height === height && Buffer.from(fromPng.data).equals(raster),
      `${what}: ${name} offered as a PNG of the same pixels`);
  }

  const setThreshold = (percent) => page.evaluate((value) => {
    const slider = document.getElementById('threshold');
    slider.value = String(value);
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  }, percent);

  // The hot spot set as a user sets it: the box ticked, the fields filled;
  // undefined is the box cleared.
  async function setHotSpot(hotSpot) {
    if (hotSpot === undefined) {
      if (await page.isChecked('#hot-spot')) await page.uncheck('#hot-spot');
      return;
    }
    await page.check('#hot-spot');
    await page.fill('#hot-x', String(hotSpot.x));
    await page.fill('#hot-y', String(hotSpot.y));
  }

  let checkPng = async function (file, what, { invert = false, threshold, hotSpot } = {}) {
    const name = path.basename(file, '.png');
    const expected = toolXbm(file, name, invert, threshold, hotSpot);
    await open(file);
    if (invert) {
      await page.check('#invert');
    } else if (await page.isChecked('#invert')) {
      await page.uncheck('#invert');
    }
    await setThreshold(threshold ?? 50);
    await setHotSpot(hotSpot);
    const label = `${what}: ${name}.png${invert ? ' inverted' : ''}${threshold === undefined ? '' : ` at ${threshold}%`}` +
      `${hotSpot === undefined ? '' : ` with the hot spot ${hotSpot.x},${hotSpot.y}`}`;
    if (typeof expected !== 'string') {
      const error = await page.textContent('#error');
      check(await page.isVisible('#error') && error.length > 0 && (await page.inputValue('#xbm-text')) === '',
        `${label} refused, as xbmtool refuses it`, `page: ${error}; xbmtool: ${expected.error}`);
      return;
    }
    const same = await page.waitForFunction((text) => document.getElementById('xbm-text').value === text,
      expected, { timeout: 5000 }).then(() => true, () => false);
    const got = await page.inputValue('#xbm-text');
    check(same, `${label} gives xbmtool's XBM text`, `page:\n${got.slice(0, 400)}\nxbmtool:\n${expected.slice(0, 400)}`);
    const offered = await downloaded('download-xbm');
    check(offered && Buffer.from(offered).toString('latin1') === expected, `${label} offered as that XBM file`);
  }

  // A hot spot outside the image: the package's XbmError shown as xbmtool
  // words it ("xbmtool: FILE: WORDS (STATUS, CODE)"), no text offered; the
  // box cleared, the text comes back.
  let checkOutsideHotSpot = async function (file, what, hotSpot) {
    const name = path.basename(file);
    const refused = toolXbm(file, path.basename(file, '.png'), false, undefined, hotSpot);
    const toolSays = typeof refused === 'string' ? '' : refused.error.trim();
    const expected = toolSays.startsWith(`xbmtool: ${file}: `) ? `${name}: ${toolSays.slice(`xbmtool: ${file}: `.length)}` : null;
    check(expected !== null && /lies outside/.test(expected), `${what}: xbmtool refuses the hot spot ${hotSpot.x},${hotSpot.y} in ${name}`, toolSays);
    await open(file);
    if (await page.isChecked('#invert')) await page.uncheck('#invert');
    await setThreshold(50);
    await setHotSpot(hotSpot);
    const shown = await page.waitForFunction((text) => document.getElementById('error').textContent === text,
      expected, { timeout: 5000 }).then(() => true, () => false);
    const error = await page.textContent('#error');
    check(shown && await page.isVisible('#error') && (await page.inputValue('#xbm-text')) === '' &&
      (await downloaded('download-xbm')) === null && (await page.getAttribute('#text-view', 'data-state')) === 'failed',
    `${what}: the hot spot ${hotSpot.x},${hotSpot.y} outside ${name} shown as xbmtool's refusal`,
    `page: ${error}\n  expected: ${expected}`);
    await setHotSpot(undefined);
    const back = await page.waitForFunction((text) => document.getElementById('xbm-text').value === text &&
      document.getElementById('error').hidden, toolXbm(file, path.basename(file, '.png'), false), { timeout: 5000 })
      .then(() => true, () => false);
    check(back, `${what}: without the hot spot ${name} gives its text again`);
  };

  // The package's XbmError, message, status and code, as the page shows it;
  // its status and code those xbmtool prints ("xbmtool: FILE: MESSAGE
  // (STATUS, CODE)").
  let checkBadXbm = async function (file, what) {
    const name = path.basename(file);
    await open(file);
    const thrown = await page.evaluate(async (bytes) => {
      const { decode } = await import('xbmflt');
      try {
        decode(new Uint8Array(bytes));
        return null;
      } catch (error) {
        return { name: error.name, message: error.message, status: error.status, code: error.code };
      }
    }, Array.from(fs.readFileSync(file)));
    const toolSays = tool('decode', file, path.join(scratch, 'bad.pbm')).stderr.trim();
    check(thrown !== null && thrown.name === 'XbmError' && toolSays.endsWith(`(${thrown.status}, ${thrown.code})`),
      `${what}: ${name} refused with xbmtool's status`, `package: ${JSON.stringify(thrown)}\n  xbmtool: ${toolSays}`);
    const error = await page.textContent('#error');
    const shown = thrown && `${name}: ${thrown.message} (${thrown.status}, ${thrown.code})`;
    const others = (await page.isVisible('#picture-view')) || (await page.isVisible('#text-view'));
    check(await page.isVisible('#error') && !others && error === shown,
      `${what}: ${name}'s error shown`, `page: ${error}\n  expected: ${shown}`);
  };

  // A step that throws (a timeout, say) fails alone; the others still run.
  const attempt = (step) => async (file, what, more) => {
    try {
      await step(file, what, more);
    } catch (error) {
      check(false, `${what}: ${path.basename(file)}`, error.message.split('\n')[0]);
    }
  };
  [checkXbm, checkPng, checkBadXbm, checkOutsideHotSpot] =
    [attempt(checkXbm), attempt(checkPng), attempt(checkBadXbm), attempt(checkOutsideHotSpot)];

  const pngs = fs.readdirSync(pngDir).filter((f) => f.endsWith('.png')).sort().map((f) => path.join(pngDir, f));
  const bad = ['truncated.xbm', 'zero_width.xbm', 'no_array.xbm', 'drawing.dxf']
    .map((f) => path.join(top, 'tests/data/bad', f));

  if (!(await load('online'))) throw new Error('the page did not load');
  await page.waitForSelector('body[data-offline="ready"]', { timeout: 20000 });
  check(true, 'online: the service worker is ready');
  await checkXbm(path.join(top, 'examples/house.xbm'), 'online');
  const scale = await page.evaluate(() => document.getElementById('picture').style.width);
  check(scale === '256px', 'online: a 32-pixel icon is shown 8 times as large', scale);
  // A file dropped on the page opens as a picked one does.
  await page.evaluate(async (bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.xbm'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, Array.from(fs.readFileSync(path.join(top, 'examples/house.xbm'))));
  const dropped = await page.waitForFunction(() => document.body.dataset.opened === 'dropped.xbm', null,
    { timeout: 5000 }).then(() => page.textContent('#picture-name'), () => '');
  check(dropped === 'dropped.xbm', 'online: a dropped XBM file is shown', dropped);
  for (const file of ['text.xbm', 'magick.xbm', 'hand_crlf.xbm'])
    await checkXbm(path.join(top, 'tests/data/good', file), 'online');
  for (const file of pngs) await checkPng(file, 'online');
  for (const file of fs.readdirSync(chunkCasesDir).filter((f) => f.endsWith('.png')).sort())
    await checkPng(path.join(chunkCasesDir, file), 'online');
  await checkPng(path.join(pngDir, 'Rgba16NextToMidGrey.png'), 'online', { invert: true });
  await checkPng(path.join(pngDir, 'Palette8Wide.png'), 'online', { invert: true });
  for (const file of bad) await checkBadXbm(file, 'online');

  // The hot spot: xbmtool encode --hot-spot's text, at the corners and
  // inside, inverted or not; outside the image, its refusal.
  for (const [file, invert] of [['Palette8Wide.png', true], ['Rgba16NextToMidGrey.png', false],
    ['InterlacedGrey1Tiny.png', false], ['Grey8.png', true]]) {
    const png = path.join(pngDir, file);
    const { width, height } = pngSize(png);
    for (const hotSpot of [{ x: 0, y: 0 }, { x: width - 1, y: height - 1 }, { x: width >> 1, y: height >> 2 }])
      await checkPng(png, 'online', { invert, hotSpot });
  }
  {
    const png = path.join(pngDir, 'Grey8.png');
    const { width, height } = pngSize(png);
    await checkOutsideHotSpot(png, 'online', { x: width, y: 0 });
    await checkOutsideHotSpot(png, 'online', { x: 0, y: height });
  }

  // The threshold: none black at 0%; xbmtool's --threshold where it has one.
  await open(path.join(pngDir, 'Grey8.png'));
  await page.uncheck('#invert');
  await setThreshold(0);
  const blackAtZero = await page.waitForFunction(() => {
    const canvas = document.getElementById('preview');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return document.getElementById('text-view').dataset.state === 'done' && data.every((v) => v === 255);
  }, null, { timeout: 5000 }).then(() => true, () => false);
  check(blackAtZero, 'online: at a threshold of 0% no pixel is black');
  if (tool('encode', '--threshold', '30', path.join(pngDir, 'Grey8.png'), path.join(scratch, 't.xbm')).status === 0) {
    for (const threshold of [0, 1, 30, 49, 51, 70, 100]) {
      await checkPng(path.join(pngDir, 'Rgba16NextToMidGrey.png'), 'online', { threshold });
      await checkPng(path.join(pngDir, 'Grey8.png'), 'online', { threshold });
    }
  } else {
    console.log('skip - this xbmtool has no --threshold: the page\'s other thresholds are not compared');
  }

  // Offline: no server at all; the page reloads from the cache.
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  const refused = await fetch(base).then(() => false, () => true);
  check(refused, 'offline: the server is gone');
  if (await load('offline')) {
    await checkXbm(path.join(top, 'examples/house.xbm'), 'offline');
    await checkPng(path.join(pngDir, 'Rgb16NextToMidGrey.png'), 'offline');
    await checkPng(path.join(pngDir, 'InterlacedPalette4.png'), 'offline', { invert: true });
    await checkPng(path.join(pngDir, 'InterlacedPalette4.png'), 'offline', { hotSpot: { x: 1, y: 2 } });
    await checkBadXbm(bad[0], 'offline');
  }

  check(pageErrors.length === 0, 'no errors in the page', pageErrors.join('\n  '));
} finally {
  await browser.close();
  server.closeAllConnections();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}

console.log(failures === 0 ? 'all passed' : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
