// Games kept in the browser: every game recorded as the window records it,
// downloaded as a session that minefield-replay --session plays to the
// page's last screen, copied as a replay link, a dropped session watched
// as --watch watches it; the last 100 games kept.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { after, before, describe, test } = require('node:test');

const web = require('./support');

let browser;
before(async () => { browser = await web.setUp(); });
after(async () => { await browser.close(); });

// A game typed on the page on its own clock (the seed is the clock's),
// with the runner's outputs in the page at every wait.
const TYPED = ['Enter', 'Enter', 'Enter', 'ArrowRight', 'Space', 'ArrowDown', 'Enter', 'Tab', 'Space'];

async function playTyped(page) {
  await page.goto(`${browser.url}?dump=1`);
  await web.waitForFrames(page, 0);
  for (const key of TYPED) await web.typeKey(page, key);
  await page.waitForFunction((n) => Number(document.body.dataset.dumps || 0) >= n, {}, TYPED.length + 1);
  return web.readDump(page);
}

async function download(page, selector) {
  const folder = fs.mkdtempSync(path.join(web.workFolder(), 'download-'));
  const cdp = await browser.browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder,
                                                  browserContextId: page.browserContext().id });
  await page.click(selector);
  for (let tries = 0; tries < 100; ++tries) {
    const names = fs.readdirSync(folder).filter((name) => name.endsWith('.session'));
    if (names.length === 1) {
      const file = path.join(folder, names[0]);
      await new Promise((resolve) => setTimeout(resolve, 100));
      return file;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('no session was downloaded');
}

// The newest game the page keeps, once it is kept.
async function keptLast(page) {
  await page.waitForFunction(() => {
    const list = JSON.parse(localStorage.getItem('minefield-games') || '[]');
    return list.length > 0 && /\nfrom /.test(localStorage.getItem(`minefield-game-${list[list.length - 1]}`) || '');
  }, { timeout: 10000 }).catch(() => {});
  return page.evaluate(() => {
    const list = JSON.parse(localStorage.getItem('minefield-games') || '[]');
    return list.length ? localStorage.getItem(`minefield-game-${list[list.length - 1]}`) : '';
  });
}

describe('a game played on the page', () => {
  let page, last, file;
  before(async () => {
    page = await browser.newPage();
    last = await playTyped(page);
  });

  test('downloads as a session that minefield-replay --session plays to the page\'s last screen', async () => {
    file = await download(page, '#download');
    const text = fs.readFileSync(file, 'utf8');
    assert.match(text, /^minefield session format 2\.1\ngame \S+\nstarted \S+\n(\d+ .*\n|clock \d+\n|picture \S+ xxh128:[0-9a-f]{32}\n)+$/,
                 'the window\'s session format');
    assert.match(text, /\nclock \d+\n/, 'the clock read for the deal');
    web.assertSameAsRunner(last, web.runner({ session: file }));
    // The focus is given back: the next key is the game's.
    assert.strictEqual(await page.evaluate(() => document.activeElement === document.body), true);
  });

  test('is kept in the browser, for a page opened later', async () => {
    const later = await page.browserContext().newPage();
    // A file of the page's, not the page: no game of its own is kept meanwhile.
    await later.goto(`${browser.url}manifest.webmanifest`);
    const kept = await later.evaluate(() => {
      const list = JSON.parse(localStorage.getItem('minefield-games'));
      return { count: list.length, text: localStorage.getItem(`minefield-game-${list[list.length - 1]}`) };
    });
    assert.strictEqual(kept.count, 1);
    assert.strictEqual(kept.text, fs.readFileSync(file, 'utf8'));
    await later.close();
  });

  test('copies as a replay link that plays to the same screen', async () => {
    await page.click('#copy-link');
    const link = await page.waitForFunction(() => document.body.dataset.replayLink).then((h) => h.jsonValue());
    assert.match(link, /\?clock=[\d,]+&keys=/);
    const again = await browser.newPage();
    await again.goto(`${link}&dump=1`);
    await again.waitForSelector('#report');
    const dump = await web.readDump(again);
    assert.strictEqual(dump.report, last.report);
    assert.strictEqual(dump.screen, last.screen);
    assert.strictEqual(dump.console, last.console);
    // The game the link played is kept as one that went on from another.
    assert.match(await keptLast(again), /^minefield session format 2\.1\ngame \S+\nstarted \S+\nfrom link\n/);
  });

  test('dropped on a page, is watched to the same screen, then the game is the player\'s', async () => {
    const watcher = await browser.newPage();
    await watcher.goto(`${browser.url}?dump=1`);
    await web.waitForFrames(watcher, 0);
    await web.dropPaths(watcher, [path.resolve(file)]);
    await watcher.waitForFunction(() => /The session is over/.test(document.getElementById('status').textContent),
                                  { timeout: 30000 });
    await watcher.waitForSelector('#report');
    web.assertSameAsRunner(await web.readDump(watcher), web.runner({ session: file }));
    // The player goes on from there.
    const before = await web.frames(watcher);
    await web.typeKey(watcher, 'ArrowLeft');
    assert.ok(await web.frames(watcher) > before);
    assert.match(await keptLast(watcher), /^minefield session format 2\.1\ngame \S+\nstarted \S+\nfrom drop\n/);
  });
});

// Keys typed while a dropped session is watched are not the game's: the
// watch ends on the runner's screen. The last look comes 3 s after the
// board is dealt; arrows typed meanwhile would move the cursor it flags at.
test('keys typed while a session is watched don\'t reach the game', async () => {
  const file = path.join(web.workFolder(), 'slow.session');
  fs.writeFileSync(file, 'minefield session 1.0.0\nclock 7\n0 Enter\n0 Enter\n0 Enter\n3000 Enter\n');
  const page = await browser.newPage();
  await page.goto(`${browser.url}?dump=1`);
  await web.waitForFrames(page, 0);
  await web.dropPaths(page, [file]);
  await page.waitForFunction(() => /Watching/.test(document.getElementById('status').textContent));
  for (let i = 0; i < 6; ++i) {
    await web.press(page, 'ArrowRight');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.match(await page.$eval('#status', (e) => e.textContent), /Watching/, 'the keys came during the watch');
  await page.waitForFunction(() => /The session is over/.test(document.getElementById('status').textContent),
                             { timeout: 30000 });
  await page.waitForSelector('#report');
  web.assertSameAsRunner(await web.readDump(page), web.runner({ session: file }));
});

test('the last 100 games are kept, the oldest let go', async () => {
  const page = await browser.newPage();
  await page.goto(`${browser.url}?seed=1`);
  await web.waitForFrames(page, 0);
  await page.evaluate(() => {
    const list = [];
    for (let i = 0; i < 100; ++i) {
      list.push(i);
      localStorage.setItem(`minefield-game-${i}`, 'minefield session 1.0.0\nclock 0\n');
    }
    localStorage.setItem('minefield-games', JSON.stringify(list));
  });
  await web.typeKey(page, 'Enter');
  await web.press(page, 'Pause', ['Control']);
  await page.waitForFunction(() => document.body.dataset.status === '255');
  const kept = await page.evaluate(() => {
    const list = JSON.parse(localStorage.getItem('minefield-games'));
    return { count: list.length, first: list[0], oldest: localStorage.getItem('minefield-game-0'),
             newest: localStorage.getItem(`minefield-game-${list[list.length - 1]}`) };
  });
  assert.deepStrictEqual([kept.count, kept.first, kept.oldest], [100, 1, null]);
  assert.match(kept.newest, /\n\d+ Enter\n[\s\S]*Break\nend status 255 screen xxh128:[0-9a-f]{32} text xxh128:[0-9a-f]{32}\n$/);
  // The ending it recorded is the one the runner's replay comes to.
  const file = path.join(fs.mkdtempSync(path.join(web.workFolder(), 'ended-')), 'ended.session');
  fs.writeFileSync(file, kept.newest);
  const verified = web.verify(file);
  assert.strictEqual(verified.status, 0, verified.stdout + verified.stderr);
});
