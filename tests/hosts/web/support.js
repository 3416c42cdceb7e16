// What the page's browser tests share: Debian's Chromium driven by
// puppeteer-core (never a browser of its own), the page's folder served as
// `make serve` serves it, minefield-replay's outputs for the same keys, and
// the page's dump and frames.
//
// The tests take their inputs from the environment (ctest sets them):
//   MINEFIELD_SITE    the page's folder (build-web/site)
//   MINEFIELD_REPLAY  minefield-replay of the normal build
//   MINEFIELD_ART     the normal build's art
'use strict';

const assert = require('assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');

const { serve } = require('../../../scripts/serve-web');

const CHROMIUM = process.env.MINEFIELD_CHROMIUM || '/usr/bin/chromium';

// Without the page's build there is nothing to test: skipped (ctest's
// SKIP_RETURN_CODE), with the reason.
if (!process.env.MINEFIELD_SITE || !fs.existsSync(path.join(process.env.MINEFIELD_SITE, 'minefield.wasm'))) {
  console.log(`skipped: no page in '${process.env.MINEFIELD_SITE || ''}': make web builds it (make test does)`);
  process.exit(77);
}

function input(name) {
  const value = process.env[name];
  if (!value || !fs.existsSync(value)) {
    throw new Error(`${name} '${value || ''}' not found: run the browser tests through ctest after make web`);
  }
  return path.resolve(value);
}

const options = {
  get site() { return input('MINEFIELD_SITE'); },
  get replay() { return input('MINEFIELD_REPLAY'); },
  get art() { return input('MINEFIELD_ART'); },
};

let work = null;
function workFolder() {
  if (!work) work = fs.mkdtempSync(path.join(os.tmpdir(), 'minefield-web-test-'));
  return work;
}

function launch() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--disable-extensions', '--mute-audio',
                '--hide-scrollbars', '--disable-features=Translate,MediaRouter'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, defaultViewport: null });
}

// A browser and the page's server for one test file, closed after it.
// Each new page lives in a browser context of its own: no storage, cache
// or service worker is shared between tests.
async function setUp(site = options.site) {
  const server = await serve(site);
  const browser = await launch();
  const pages = [];
  return {
    url: server.url,
    site,
    browser,
    async newPage(width = 800, height = 600, deviceScaleFactor = 1, extra = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width, height, deviceScaleFactor, ...extra });
      page.consoleErrors = [];
      page.on('pageerror', (error) => page.consoleErrors.push(String(error)));
      page.on('console', (message) => {
        if (message.type() === 'error' && !/favicon|Failed to load resource/.test(message.text())) {
          page.consoleErrors.push(message.text());
        }
      });
      page.setDefaultTimeout(15000);
      pages.push(page);
      return page;
    },
    async close() {
      for (const page of pages) {
        assert.deepStrictEqual(page.consoleErrors, [], 'errors in the page');
      }
      await browser.close();
      server.close();
    },
  };
}

function decodePng(bytes) {
  const picture = PNG.sync.read(Buffer.from(bytes));
  const rgb = new Uint32Array(picture.width * picture.height);
  for (let i = 0; i < rgb.length; ++i) {
    rgb[i] = (picture.data[i * 4] << 16) | (picture.data[i * 4 + 1] << 8) | picture.data[i * 4 + 2];
  }
  return { width: picture.width, height: picture.height, rgb };
}

// The 16 VGA colours, to turn the runner's picture into colour numbers.
const VGA = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
             0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

let runs = 0;
// The runner's outputs for a session: screen colour numbers and picture,
// console, report. seed or clock and keys, or session (a file), as the
// runner takes them.
// minefield-replay --session FILE --verify: whether the replay comes to the
// ending the session recorded (status 0) or not (1).
function verify(session) {
  return spawnSync(options.replay, ['--art', options.art, '--session', session, '--verify'], { encoding: 'utf8' });
}

function runner({ seed, clock, keys, session, art = options.art, noGraphics = false }) {
  const base = path.join(workFolder(), `run${++runs}`);
  const args = ['--art', art];
  if (session) {
    args.push('--session', session);
  } else {
    args.push(...(clock === undefined ? ['--seed', String(seed)] : ['--clock', clock]), '--keys', keys);
  }
  args.push('--screen', `${base}.png`, '--console', `${base}.console`, '--report', `${base}.report`);
  if (noGraphics) args.push('--no-graphics');
  const result = spawnSync(options.replay, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`minefield-replay ${args.join(' ')}: ${result.stderr}`);
  const picture = decodePng(fs.readFileSync(`${base}.png`));
  return {
    screen: Uint8Array.from(picture.rgb, (rgb) => VGA.indexOf(rgb)),
    picture: picture.rgb,
    console: fs.readFileSync(`${base}.console`, 'utf8'),
    report: fs.readFileSync(`${base}.report`, 'utf8'),
    stdout: result.stdout,
  };
}

function linkOf({ seed, keys, noGraphics = false, dump = true }) {
  let query = `?seed=${seed}&keys=${encodeURIComponent(keys)}`;
  if (dump) query += '&dump=1';
  if (noGraphics) query += '&nographics=1';
  return query;
}

async function readDump(page) {
  return page.evaluate(() => ({
    report: document.getElementById('report').textContent,
    screen: document.getElementById('screen').textContent,
    console: document.getElementById('console').textContent,
  }));
}

function countDifferences(a, b) {
  let differ = 0;
  for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) ++differ;
  return differ;
}

function assertSameAsRunner(dump, expected) {
  assert.strictEqual(dump.report, expected.report, 'report');
  assert.strictEqual(dump.console, expected.console, 'console');
  const screen = Buffer.from(dump.screen, 'base64');
  assert.strictEqual(screen.length, 640 * 480, 'screen bytes');
  const differ = countDifferences(screen, expected.screen);
  assert.strictEqual(differ, 0, `${differ} screen bytes differ from the runner's`);
}

const framesShown = () => Number(document.body.dataset.frames || 0);

async function frames(page) { return page.evaluate(framesShown); }

async function waitForFrames(page, more) {
  await page.waitForFunction((n) => Number(document.body.dataset.frames || 0) > n, {}, more);
}

// One key pressed and let go as a person types it, by puppeteer's names
// ('Enter', 'ArrowDown', 'Space', 'a'), with modifiers held.
async function press(page, name, modifiers = []) {
  for (const m of modifiers) await page.keyboard.down(m);
  await page.keyboard.press(name);
  for (const m of modifiers.slice().reverse()) await page.keyboard.up(m);
}

// Types a key and waits until the game has shown its next frame.
async function typeKey(page, name) {
  const before = await frames(page);
  await press(page, name);
  await waitForFrames(page, before);
}

// A key puppeteer has no name for (a Cyrillic letter), as the keyboard
// sends it.
async function pressCharacter(page, character) {
  const cdp = await page.createCDPSession();
  const key = { key: character, code: '', text: character, unmodifiedText: character };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: character, code: '' });
  await cdp.detach();
}

// Files or folders dropped on the page by their paths, as the desktop
// drops them.
async function dropPaths(page, paths) {
  const cdp = await page.createCDPSession();
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await cdp.send('Input.dispatchDragEvent', { type, x: 300, y: 200, data });
  }
  await cdp.detach();
}

// The canvas's box in CSS pixels.
async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
}

// The picture's size by the window's rule, in device pixels, for a stage
// of that many device pixels: the largest whole multiple where it fills
// the 4:3 area, else that area (sharp bilinear).
function expectedFit(width, height) {
  const scale = Math.max(1, Math.min(Math.floor(width / 640), Math.floor(height / 480)));
  const tall = Math.min(height, Math.floor(width * 3 / 4));
  if (tall >= 480 && tall <= 480 * scale) return { width: 640 * scale, height: 480 * scale, whole: true };
  return { width: Math.floor((tall * 4 + 1) / 3), height: tall, whole: false };
}

// The page's panel (its buttons, help and kept games) shown, by the one
// button beside the picture, if it is folded away.
async function openPanel(page) {
  if (await page.evaluate(() => document.body.classList.contains('panel'))) return;
  await page.click('#more');
  await page.waitForFunction(() => document.body.classList.contains('panel'));
}

function artWith(replacements) {
  const dir = fs.mkdtempSync(path.join(workFolder(), 'art-'));
  for (const name of fs.readdirSync(options.art)) fs.copyFileSync(path.join(options.art, name), path.join(dir, name));
  for (const [name, data] of replacements) fs.writeFileSync(path.join(dir, name), data);
  return dir;
}

process.on('exit', () => {
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

module.exports = {
  options, setUp, launch, runner, verify, linkOf, readDump, countDifferences, assertSameAsRunner, decodePng, frames,
  waitForFrames, press, typeKey, pressCharacter, dropPaths, canvasBox, expectedFit, artWith, workFolder, VGA, openPanel,
};
