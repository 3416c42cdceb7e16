// Replay links in the page, each compared byte for byte with
// minefield-replay for the same seed and keys (screen, text screen,
// report); links the runner refuses are refused; dropped pictures.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { after, before, describe, test } = require('node:test');

const web = require('./support');

let browser;
before(async () => { browser = await web.setUp(); });
after(async () => { await browser.close(); });

// Each ends where the runner ends with the same arguments. `expect` checks
// that the case reaches what it is named after.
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
    expect: /end=exit\nstatus=0/, words: 'You quit. Play again?' },
  { name: 'Ctrl-Break', seed: 1, keys: 'Enter | Enter | Enter | Break', expect: /status=255/,
    words: 'You stopped the game with Ctrl+Break. Play again?' },
  { name: 'graphics that will not open', seed: 1, keys: 'Enter', noGraphics: true, expect: /status=1\n/,
    words: 'The game stopped: the screen could not be opened.' },
];

describe('replay links', () => {
  for (const c of LINK_CASES) {
    test(c.name, async () => {
      const expected = web.runner(c);
      if (c.expect) assert.match(expected.report, c.expect, 'the runner reaches the case');
      if (c.flood) {
        const start = web.runner({ seed: c.seed, keys: c.keys.replace(/ \| Space$/, '') });
        assert.ok(web.countDifferences(start.screen, expected.screen) > 20 * 400, 'the opening floods');
      }
      const page = await browser.newPage();
      await page.goto(browser.url + web.linkOf(c));
      await page.waitForSelector('#report');
      web.assertSameAsRunner(await web.readDump(page), expected);
      if (/graphics=closed|end=exit/.test(expected.report)) {
        assert.strictEqual(await page.$eval('#text', (e) => getComputedStyle(e).display), 'block',
                           'the text screen shows');
      }
      if (c.words) {
        // The end in plain words; the status is only in the dump.
        await page.waitForFunction(() => document.body.dataset.status !== undefined);
        const words = await page.$eval('#ended-text', (e) => e.textContent);
        assert.strictEqual(words, c.words);
        assert.doesNotMatch(await page.$eval('#ended', (e) => e.textContent), /status/);
        // The game's own link replays it to the same end: one played with
        // no screen asks for none.
        await page.click('#copy-link');
        const link = await page.waitForFunction(() => document.body.dataset.replayLink).then((h) => h.jsonValue());
        assert.strictEqual(/&nographics=1/.test(link), Boolean(c.noGraphics), link);
        const again = await browser.newPage();
        await again.goto(`${link}&dump=1`);
        await again.waitForSelector('#report');
        assert.strictEqual((await web.readDump(again)).report, expected.report);
        await again.close();
      }
    });
  }
});

// The page hands the key script over whole: a NUL among its bytes is a
// byte the runner's parser reads (and refuses the word after it), not the
// script's end.
const REFUSED = [
  { name: 'an unknown key', query: '?seed=1&keys=Enter%20Sideways&dump=1', reason: /unknown key 'Sideways'/ },
  { name: 'a word after a NUL', query: '?seed=1&keys=Enter%00Sideways&dump=1', reason: /unknown key 'Sideways'/ },
  { name: 'a negative seed', query: '?seed=-3', reason: /seed takes a whole number, not '-3'/ },
  { name: 'a clock that is no list of numbers', query: '?clock=1,,2&keys=Enter', reason: /clock takes whole numbers/ },
  { name: 'an empty clock', query: '?clock=&keys=Enter', reason: /clock takes whole numbers/ },
  { name: 'a seed and a clock', query: '?seed=1&clock=2&keys=Enter', reason: /seed or clock, not both/ },
];

describe('links the runner refuses are refused, a new game offered', () => {
  for (const c of REFUSED) {
    test(c.name, async () => {
      const page = await browser.newPage();
      await page.goto(browser.url + c.query);
      await page.waitForFunction(() => document.body.dataset.status === 'bad-link');
      assert.match(await page.$eval('#status', (e) => e.textContent), c.reason);
      assert.strictEqual(await page.$eval('#ended', (e) => getComputedStyle(e).display), 'block');
      assert.strictEqual(await page.evaluate(() => document.getElementById('report')), null, 'nothing was played');
      await web.press(page, 'Enter');  // the focused Play again
      await web.waitForFrames(page, 0);
    });
  }
});

test('a link with the clock\'s readings plays as the runner\'s --clock', async () => {
  const page = await browser.newPage();
  const keys = 'Enter | Enter | Enter | Space';
  await page.goto(`${browser.url}?clock=5,900000&keys=${encodeURIComponent(keys)}&dump=1`);
  await page.waitForSelector('#report');
  const session = path.join(web.workFolder(), 'clock.session');
  fs.writeFileSync(session, `minefield session 1.0.0\nclock 5\nclock 900000\n0 Enter\n0 Enter\n0 Enter\n0 Space\n`);
  const expected = web.runner({ session });
  web.assertSameAsRunner(await web.readDump(page), expected);
});

test('a long link (2,500 keys, over 16 KB) opens where the page is served, in its ? or its #', async () => {
  const page = await browser.newPage();
  const keys = 'Enter | Enter | Enter | ' + Array(2500).fill('Right').join(' ');
  const query = web.linkOf({ seed: 5, keys });
  assert.ok(query.length > 16 * 1024, `${query.length} bytes`);
  const expected = web.runner({ seed: 5, keys });
  for (const link of [browser.url + query, browser.url + '#' + query.slice(1)]) {
    // Served whole, or found unchanged since an earlier visit (the worker,
    // registered once a first screen shows, may not serve it yet).
    const response = await page.goto(link);
    assert.ok([200, 304].includes(response.status()), `${link.slice(0, 40)}: ${response.status()}`);
    await page.waitForSelector('#report');
    web.assertSameAsRunner(await web.readDump(page), expected);
  }
});

// A value past the clock's range counts round as the clock does, in the
// runner and in a link alike; the status line says what was played.
describe('a seed or clock past 2^32 plays as the runner plays it', () => {
  const keys = 'Enter | Enter | Enter | Space';
  for (const c of [
    { query: 'clock=4294967296', runner: { clock: '4294967296' }, played: /^Clock 0, 4 bursts of keys played/ },
    { query: 'clock=4294967301,17', runner: { clock: '4294967301,17' }, played: /^Clock 5,17, 4 bursts/ },
    { query: 'seed=4294967305', runner: { seed: '4294967305' }, played: /^Seed 9, 4 bursts/ },
  ]) {
    test(c.query, async () => {
      const page = await browser.newPage();
      await page.goto(`${browser.url}?${c.query}&keys=${encodeURIComponent(keys)}&dump=1`);
      await page.waitForSelector('#report');
      web.assertSameAsRunner(await web.readDump(page), web.runner({ ...c.runner, keys }));
      assert.match(await page.$eval('#status', (e) => e.textContent), c.played);
    });
  }
});

// Dropped pictures: put where the game looks first, shown from the next
// drawing on; a bad one gets what the game gives bad files, and the end
// says which picture it was.
describe('skins', () => {
  test('a dropped folder\'s pictures show from the next drawing on', async () => {
    // The level menu's picture as the main menu's, in another letter case;
    // a file that is no picture and a picture in a folder below are left out.
    const folder = fs.mkdtempSync(path.join(web.workFolder(), 'skin-'));
    const menu = fs.readFileSync(path.join(web.options.art, 'menu2.vlk'));
    fs.writeFileSync(path.join(folder, 'MENU.VLK'), menu);
    fs.writeFileSync(path.join(folder, 'notes.txt'), 'not a picture');
    fs.mkdirSync(path.join(folder, 'more'));
    fs.writeFileSync(path.join(folder, 'more', 'bomb.vlk'), fs.readFileSync(path.join(web.options.art, 'KLETKA.vlk')));
    const page = await browser.newPage();
    await page.goto(browser.url + web.linkOf({ seed: 4, keys: '' }));
    await page.waitForSelector('#report');
    await web.dropPaths(page, [folder]);
    await page.waitForFunction(() => /Skin:|No pictures/.test(document.getElementById('status').textContent));
    assert.match(await page.$eval('#status', (e) => e.textContent), /Skin: MENU\.VLK: .*1 other/);
    await web.typeKey(page, 'Enter');
    const expected = web.runner({ seed: 4, keys: 'Enter', art: web.artWith([['menu.vlk', menu]]) });
    assert.notDeepStrictEqual(expected.screen, web.runner({ seed: 4, keys: 'Enter' }).screen, 'the skin changes the menu');
    web.assertSameAsRunner(await web.readDump(page), expected);
  });

  test('a picture dropped again in other bytes takes the place of the first', async () => {
    const work = fs.mkdtempSync(path.join(web.workFolder(), 'skin-'));
    const first = path.join(work, 'first'), second = path.join(work, 'second');
    fs.mkdirSync(first);
    fs.mkdirSync(second);
    const menu2 = fs.readFileSync(path.join(web.options.art, 'menu2.vlk'));
    const kelvarn = fs.readFileSync(path.join(web.options.art, 'kelvarn.vlk'));
    fs.writeFileSync(path.join(first, 'menu.vlk'), menu2);
    fs.writeFileSync(path.join(second, 'menu.vlk'), kelvarn);
    const page = await browser.newPage();
    await page.goto(browser.url + web.linkOf({ seed: 4, keys: '' }));
    await page.waitForSelector('#report');
    for (const folder of [first, second]) {
      await page.evaluate(() => { document.getElementById('status').textContent = ''; });
      await web.dropPaths(page, [folder]);
      await page.waitForFunction(() => /Skin:/.test(document.getElementById('status').textContent));
    }
    await web.typeKey(page, 'Enter');
    const expected = web.runner({ seed: 4, keys: 'Enter', art: web.artWith([['menu.vlk', kelvarn]]) });
    assert.notDeepStrictEqual(expected.screen,
                              web.runner({ seed: 4, keys: 'Enter', art: web.artWith([['menu.vlk', menu2]]) }).screen,
                              'the two skins differ on the screen');
    web.assertSameAsRunner(await web.readDump(page), expected);
  });

  test('a damaged picture ends the game as the runner does, named in the end\'s words', async () => {
    const broken = fs.readFileSync(path.join(web.options.art, 'menu.vlk')).subarray(0, 100);
    const file = path.join(fs.mkdtempSync(path.join(web.workFolder(), 'skin-')), 'menu.vlk');
    fs.writeFileSync(file, broken);
    const page = await browser.newPage();
    await page.goto(browser.url + web.linkOf({ seed: 4, keys: '' }));
    await page.waitForSelector('#report');
    await web.dropPaths(page, [file]);
    await page.waitForFunction(() => /Skin:/.test(document.getElementById('status').textContent));
    await web.press(page, 'Enter');
    const expected = web.runner({ seed: 4, keys: 'Enter', art: web.artWith([['menu.vlk', broken]]) });
    assert.match(expected.report, /end=exit/, 'the runner ends the program on the damaged picture');
    await page.waitForFunction(() => document.body.dataset.status !== undefined);
    web.assertSameAsRunner(await web.readDump(page), expected);
    assert.strictEqual(await page.$eval('#output', (e) => e.textContent), expected.stdout, 'the run-time error line');
    assert.strictEqual(await page.$eval('#ended-text', (e) => e.textContent),
                       'The game stopped: picture menu.vlk could not be read.');
  });
});
