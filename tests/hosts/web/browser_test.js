// The page in a real browser: replay links compared byte for byte with
// minefield-replay (screen, text screen, report), keys typed as a person
// types them with the canvas compared pixel for pixel with the runner's
// picture at 1x and 2x, the browser's own keys, dropped pictures and the
// end of a run.
//
//   node tests/hosts/web/browser_test.js --site build-web/site \
//        --replay build/src/app/replay/minefield-replay --art build/art [--only NAME]
'use strict';

const assert = require('assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const { Browser } = require('./cdp');
const png = require('./png');
const { serve } = require('./static_server');

function parseArguments() {
  const options = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) options[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const needed of ['site', 'replay', 'art']) {
    if (!options[needed]) throw new Error(`--${needed} is needed`);
  }
  return options;
}

const options = parseArguments();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'minefield-web-test-'));
let runs = 0;

// The runner's outputs for a session: screen colour numbers, console, report.
function runner({ seed, keys, art = options.art, noGraphics = false }) {
  const base = path.join(work, `run${++runs}`);
  const args = ['--art', art, '--seed', String(seed), '--keys', keys, '--screen', `${base}.png`,
                '--console', `${base}.console`, '--report', `${base}.report`];
  if (noGraphics) args.push('--no-graphics');
  const result = spawnSync(options.replay, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`minefield-replay ${args.join(' ')}: ${result.stderr}`);
  const picture = png.decode(fs.readFileSync(`${base}.png`));
  return {
    screen: picture.pixels,
    picture: png.rgb(picture),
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
  return page.evaluate(`({
    report: document.getElementById('report').textContent,
    screen: document.getElementById('screen').textContent,
    console: document.getElementById('console').textContent,
  })`);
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

// The canvas as the browser shows it, against the runner's picture scaled
// by whole pixels.
async function assertCanvasShows(page, expected, scale) {
  const box = await page.evaluate(`(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  })()`);
  assert.deepStrictEqual([box.width, box.height], [640 * scale, 480 * scale], 'canvas size');
  const shot = png.rgb(png.decode(await page.screenshot(box)));
  let differ = 0, first = -1;
  const width = 640 * scale;
  for (let y = 0; y < 480 * scale; ++y) {
    for (let x = 0; x < width; ++x) {
      const want = expected.picture[Math.floor(y / scale) * 640 + Math.floor(x / scale)];
      if (shot[y * width + x] !== want) {
        if (first < 0) first = y * width + x;
        ++differ;
      }
    }
  }
  assert.strictEqual(differ, 0, `${differ} screenshot pixels differ at ${scale}x (first at ${first % width},` +
                                `${Math.floor(first / width)})`);
}

const framesShown = `Number(document.body.dataset.frames || 0)`;

// Types a key and waits until the game has shown its next frame.
async function typeKey(page, name, modifiers = []) {
  const before = await page.evaluate(framesShown);
  await page.press(name, modifiers);
  await page.waitFor(`${framesShown} > ${before}`);
}

// Replay links: each ends where the runner ends with the same arguments.
// `expect` checks that the case reaches what it is named after.
const LINK_CASES = [
  { name: 'splash', seed: 1, keys: '', expect: /end=waiting\ngraphics=open/ },
  { name: 'main menu', seed: 1, keys: 'Enter' },
  { name: 'keys typed during the splash are drained', seed: 1, keys: 'Up Down Space | Down' },
  { name: 'level menu', seed: 1, keys: 'Enter | Enter | Down' },
  { name: 'help page', seed: 1, keys: 'Enter | Down Enter' },
  { name: 'game with a flood', seed: 9, keys: 'Enter | Enter | Enter | Space', flood: true },
  { name: 'lost game', seed: 5, keys: 'Enter | Enter | Enter | Space', expect: /color=4/ },
  { name: 'Tab deals again', seed: 9, keys: 'Enter | Enter | Enter | Space | Tab | Right Space' },
  { name: 'largest board, cursor moved', seed: 2, keys: 'Enter | Enter | Down Down Enter | Right Right Down Enter' },
  { name: 'closing screen', seed: 1, keys: 'Enter | Down Down Enter', expect: /graphics=closed/ },
  { name: 'closing screen ended by a key', seed: 1, keys: 'Enter | Down Down Enter | x',
    expect: /end=exit\nstatus=0/ },
  { name: 'Ctrl-Break', seed: 1, keys: 'Enter | Enter | Enter | Break', expect: /status=255/ },
  { name: 'graphics that will not open', seed: 1, keys: 'Enter', noGraphics: true, expect: /status=1\n/ },
];

const TESTS = [];
function test(name, body) { TESTS.push({ name, body }); }

for (const c of LINK_CASES) {
  test(`link: ${c.name}`, async (page) => {
    const expected = runner(c);
    if (c.expect) assert.match(expected.report, c.expect, 'the runner reaches the case');
    if (c.flood) {
      const before = runner({ seed: c.seed, keys: c.keys.replace(/ \| Space$/, '') });
      assert.ok(countDifferences(before.screen, expected.screen) > 20 * 400, 'the opening floods');
    }
    await page.goto(options.url + linkOf(c));
    await page.waitFor(`document.getElementById('report')`);
    assertSameAsRunner(await readDump(page), expected);
    if (/graphics=closed|end=exit/.test(expected.report)) {
      assert.strictEqual(await page.evaluate(`getComputedStyle(document.getElementById('text')).display`), 'block',
                         'the text screen shows');
    }
    if (/end=exit/.test(expected.report)) {
      const status = expected.report.match(/status=(\d+)/)[1];
      assert.match(await page.evaluate(`document.getElementById('ended-text').textContent`),
                   new RegExp(`exit status ${status}\\.`));
    }
  });
}

test('link: a key script or seed the runner refuses is refused, a new game offered', async (page) => {
  for (const [query, reason] of [['?seed=1&keys=Enter%20Sideways&dump=1', /unknown key 'Sideways'/],
                                 ['?seed=-3', /seed takes a whole number, not '-3'/]]) {
    await page.goto(options.url + query);
    await page.waitFor(`document.body.dataset.status === 'bad-link'`);
    assert.match(await page.evaluate(`document.getElementById('status').textContent`), reason);
    assert.strictEqual(await page.evaluate(`getComputedStyle(document.getElementById('ended')).display`), 'block');
  }
  await page.press('Enter');  // the focused Play again
  await page.waitFor(`${framesShown} > 0`);
});

// Dropped pictures: put where the game looks first, shown from the next
// drawing on; a bad one gets what the game gives bad files. Dropped as the
// desktop drops them, files or a folder by their paths.
async function dropPaths(page, paths) {
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await page.send('Input.dispatchDragEvent', { type, x: 400, y: 300, data });
  }
  await page.waitFor(`/Skin:|No pictures/.test(document.getElementById('status').textContent)`);
}

function artWith(replacements) {
  const dir = fs.mkdtempSync(path.join(work, 'art-'));
  for (const name of fs.readdirSync(options.art)) fs.copyFileSync(path.join(options.art, name), path.join(dir, name));
  for (const [name, data] of replacements) fs.writeFileSync(path.join(dir, name), data);
  return dir;
}

test('skin: a dropped folder\'s pictures show from the next drawing on', async (page) => {
  // The level menu's picture as the main menu's, in another letter case;
  // a file that is no picture and a picture in a folder below are left out.
  const folder = fs.mkdtempSync(path.join(work, 'skin-'));
  const menu = fs.readFileSync(path.join(options.art, 'menu2.vlk'));
  fs.writeFileSync(path.join(folder, 'MENU.VLK'), menu);
  fs.writeFileSync(path.join(folder, 'notes.txt'), 'not a picture');
  fs.mkdirSync(path.join(folder, 'more'));
  fs.writeFileSync(path.join(folder, 'more', 'bomb.vlk'), fs.readFileSync(path.join(options.art, 'KLETKA.vlk')));
  await page.goto(options.url + linkOf({ seed: 4, keys: '' }));
  await page.waitFor(`document.getElementById('report')`);
  await dropPaths(page, [folder]);
  assert.match(await page.evaluate(`document.getElementById('status').textContent`), /Skin: MENU\.VLK: .*1 other/);
  await typeKey(page, 'Enter');
  const expected = runner({ seed: 4, keys: 'Enter', art: artWith([['menu.vlk', menu]]) });
  assert.notDeepStrictEqual(expected.screen, runner({ seed: 4, keys: 'Enter' }).screen, 'the skin changes the menu');
  assertSameAsRunner(await readDump(page), expected);
});

test('skin: a damaged picture ends the game as the runner does', async (page) => {
  const broken = fs.readFileSync(path.join(options.art, 'menu.vlk')).subarray(0, 100);
  const file = path.join(fs.mkdtempSync(path.join(work, 'skin-')), 'menu.vlk');
  fs.writeFileSync(file, broken);
  await page.goto(options.url + linkOf({ seed: 4, keys: '' }));
  await page.waitFor(`document.getElementById('report')`);
  await dropPaths(page, [file]);
  await typeKey(page, 'Enter');
  const expected = runner({ seed: 4, keys: 'Enter', art: artWith([['menu.vlk', broken]]) });
  assert.match(expected.report, /end=exit/, 'the runner ends the program on the damaged picture');
  await page.waitFor(`document.body.dataset.status !== undefined`);
  assertSameAsRunner(await readDump(page), expected);
  assert.strictEqual(await page.evaluate(`document.getElementById('output').textContent`), expected.stdout,
                     'the run-time error line');
});

// Typed as a person types: key events into the page, the canvas compared
// with the runner's picture for the same keys, one burst a key.
for (const scale of [1, 2]) {
  test(`typed: a game on the canvas at ${scale}x`, async (page) => {
    await page.setViewport(scale === 1 ? 800 : 1400, scale === 1 ? 600 : 1100);
    await page.goto(options.url + '?seed=9');
    await page.waitFor(`${framesShown} > 0`);
    const keys = ['Enter', 'Enter', 'Enter', 'Right', 'Down', 'Space', 'Left', 'Enter'];
    for (const key of keys) await typeKey(page, key);
    await assertCanvasShows(page, runner({ seed: 9, keys: keys.join(' | ') }), scale);
  });
}

test('typed: the help page at 2x, after a resize from 1x', async (page) => {
  await page.goto(options.url + '?seed=3');
  await page.waitFor(`${framesShown} > 0`);
  for (const key of ['Enter', 'Down', 'Enter']) await typeKey(page, key);
  await page.setViewport(1400, 1100);
  await page.waitFor(`document.getElementById('canvas').getBoundingClientRect().width === 1280`);
  await assertCanvasShows(page, runner({ seed: 3, keys: 'Enter | Down | Enter' }), 2);
});

test('typed: the closing screen as text, its key ends the run, Play again starts anew', async (page) => {
  await page.goto(options.url);
  await page.waitFor(`${framesShown} > 0`);
  for (const key of ['Enter', 'Down', 'Down', 'Enter']) await typeKey(page, key);
  const expected = runner({ seed: 1, keys: 'Enter | Down | Down | Enter' });
  const shown = await page.evaluate(`(() => {
    const text = document.getElementById('text');
    const cursor = text.querySelector('.cursor');
    const range = document.createRange();
    range.setStart(text, 0);
    range.setEndBefore(cursor);
    const before = range.toString();
    const row = before.split('\\n').length;
    return { text: text.textContent, canvas: getComputedStyle(document.getElementById('canvas')).display,
             cursor: (before.length - before.lastIndexOf('\\n')) + ',' + row };
  })()`);
  assert.strictEqual(shown.canvas, 'none', 'the canvas gives way to the text screen');
  const lines = expected.console.split('\n');
  assert.strictEqual(shown.text, lines.slice(0, 25).join('\n') + '\n', 'the text screen');
  assert.strictEqual(`cursor=${shown.cursor}`, lines[25], 'the cursor');
  // A Cyrillic letter is a key as any other.
  await page.press('й');
  await page.waitFor(`document.body.dataset.status === '0'`);
  assert.match(await page.evaluate(`document.getElementById('ended-text').textContent`), /exit status 0\./);
  // The Play again button has the focus: Enter starts a new run, the splash.
  const before = await page.evaluate(framesShown);
  await page.press('Enter');
  await page.waitFor(`${framesShown} > ${before}`);
  assert.strictEqual(await page.evaluate(`getComputedStyle(document.getElementById('canvas')).display`), 'block');
  assert.strictEqual(await page.evaluate(`getComputedStyle(document.getElementById('ended')).display`), 'none');
});

test('typed: keys the game takes stay from the browser, its own keys stay the browser\'s', async (page) => {
  await page.goto(options.url + '?seed=1');
  await page.waitFor(`${framesShown} > 0`);
  await page.evaluate(`window.addEventListener('keydown', (e) => {
    sessionStorage.setItem('keys', (sessionStorage.getItem('keys') || '') + e.code + '=' + e.defaultPrevented + ' ');
  })`);
  await typeKey(page, 'Enter');
  for (const key of ['Down', 'Tab', 'Space', 'F12']) await page.press(key);
  await page.press('r', ['ctrl']);
  const seen = await page.evaluate(`sessionStorage.getItem('keys')`);
  assert.strictEqual(seen, 'Enter=true ArrowDown=true Tab=true Space=true F12=false KeyR=false ');
});

test('typed: F11 puts the screen in full screen and back, at a whole scale', async (page) => {
  await page.goto(options.url + '?seed=1');
  await page.waitFor(`${framesShown} > 0`);
  await page.press('F11');
  await page.waitFor(`document.fullscreenElement === document.getElementById('stage')`);
  await page.waitFor(`document.getElementById('canvas').getBoundingClientRect().width % 640 === 0`);
  await page.press('F11');
  await page.waitFor(`document.fullscreenElement === null`);
  // The game saw neither press: the splash still waits.
  assert.match(await page.evaluate(`document.getElementById('status').textContent`), /waits for a key/);
  assert.strictEqual(await page.evaluate(framesShown), 1);
});

test('typed: Ctrl+Pause is Ctrl-Break', async (page) => {
  await page.goto(options.url + '?seed=1');
  await page.waitFor(`${framesShown} > 0`);
  await typeKey(page, 'Enter');
  await page.press('Pause', ['ctrl']);
  await page.waitFor(`document.body.dataset.status === '255'`);
  const expected = runner({ seed: 1, keys: 'Enter | Break' });
  assert.strictEqual(await page.evaluate(`document.getElementById('text').textContent`),
                     expected.console.split('\n').slice(0, 25).join('\n') + '\n');
});

async function main() {
  const only = options.only;
  const server = await serve(path.resolve(options.site));
  options.url = server.url;
  const browser = await Browser.launch();
  let failed = 0;
  const started = Date.now();
  try {
    for (const { name, body } of TESTS) {
      if (only && !name.includes(only)) continue;
      const page = await browser.newPage(800, 600);
      const begun = Date.now();
      try {
        await body(page);
        if (page.consoleErrors.length > 0) throw new Error(`errors in the page: ${page.consoleErrors.join('; ')}`);
        console.log(`ok    ${name} (${Date.now() - begun} ms)`);
      } catch (error) {
        ++failed;
        console.log(`FAIL  ${name}\n      ${String(error.stack || error).split('\n').join('\n      ')}`);
      }
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`${failed === 0 ? 'all passed' : `${failed} failed`} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(`browser_test: ${error.stack || error}`);
  process.exitCode = 1;
});
