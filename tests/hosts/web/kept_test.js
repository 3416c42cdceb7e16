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

// The newest kept game's text, in the page (each game under its start).
function newestKept() {
  const ids = Object.keys(localStorage).map((key) => /^minefield-game-(\d+)$/.exec(key)).filter(Boolean)
    .map((found) => Number(found[1])).sort((a, b) => a - b);
  return ids.length ? localStorage.getItem(`minefield-game-${ids[ids.length - 1]}`) : '';
}

// The newest game the page keeps, once it is kept.
async function keptLast(page) {
  await page.waitForFunction(`/\\nfrom /.test((${newestKept})() || '')`, { timeout: 10000 }).catch(() => {});
  return page.evaluate(newestKept);
}

describe('a game played on the page', () => {
  let page, last, file;
  before(async () => {
    page = await browser.newPage();
    last = await playTyped(page);
  });

  test('downloads as a session that minefield-replay --session plays to the page\'s last screen', async () => {
    await web.openPanel(page);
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
      const list = Object.keys(localStorage).filter((key) => /^minefield-game-\d+$/.test(key));
      return { count: list.length, text: localStorage.getItem(list[0]) };
    });
    assert.strictEqual(kept.count, 1);
    assert.strictEqual(kept.text, fs.readFileSync(file, 'utf8'));
    await later.close();
  });

  test('copies as a replay link that plays to the same screen', async () => {
    await web.openPanel(page);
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

  test('a dropped session of 12 MB is watched as the runner plays it; one of 100 MB or a newer format is told why not',
       async () => {
    // The same game made large by lines of a later minor version, which
    // both readers skip.
    const text = fs.readFileSync(file, 'utf8').replace(/^minefield session format 2\.\d+\n/,
                                                        'minefield session format 2.9\n' +
                                                        `later ${'x'.repeat(1000)}\n`.repeat(12 * 1024));
    assert.ok(text.length > 12e6, `${text.length} bytes`);
    const folder = fs.mkdtempSync(path.join(web.workFolder(), 'large-'));
    const large = path.join(folder, 'large.session');
    fs.writeFileSync(large, text);
    const watcher = await browser.newPage();
    await watcher.goto(`${browser.url}?dump=1`);
    await web.waitForFrames(watcher, 0);
    await web.dropPaths(watcher, [large]);
    await watcher.waitForFunction(() => /The session is over/.test(document.getElementById('status').textContent),
                                  { timeout: 60000 });
    await watcher.waitForSelector('#report');
    web.assertSameAsRunner(await web.readDump(watcher), web.runner({ session: large }));

    const huge = path.join(folder, 'huge.session');
    fs.writeFileSync(huge, text);
    fs.truncateSync(huge, 100 << 20);
    await web.dropPaths(watcher, [huge]);
    await watcher.waitForFunction(() => /larger than 64 MB/.test(document.getElementById('status').textContent));
    assert.match(await watcher.$eval('#status', (e) => e.textContent),
                 /^No pictures \(\.vlk\) among the dropped files\. huge\.session is larger than 64 MB, more than a session\.$/);

    const newer = path.join(folder, 'newer.session');
    fs.writeFileSync(newer, fs.readFileSync(file, 'utf8').replace(/format 2\.\d+/, 'format 3.0'));
    await web.dropPaths(watcher, [newer]);
    await watcher.waitForFunction(() => document.body.dataset.status === 'bad-link', { timeout: 30000 });
    assert.strictEqual(await watcher.$eval('#ended-text', (e) => e.textContent), 'This session can\'t be watched.');
    assert.match(await watcher.$eval('#status', (e) => e.textContent), /can't be watched/);
  });

  test('the kept games are listed newest first, each with its download and replay link', async () => {
    const later = await page.browserContext().newPage();
    await later.goto(browser.url);
    await web.waitForFrames(later, 0);
    await later.evaluate(() => localStorage.setItem('minefield-game-1000', 'minefield session 1.0.0\nclock 0\n'));
    // Listed as the panel opens.
    await web.openPanel(later);
    await later.click('#more');
    await later.click('#more');
    // The list's module comes when there are games to list.
    await later.waitForFunction(() => document.querySelectorAll('#kept-list li').length >= 2);
    const rows = await later.$$eval('#kept-list li', (items) => items.map((item) => ({
      text: item.textContent, link: item.querySelector('a') && item.querySelector('a').href,
      download: Boolean(item.querySelector('button')) })));
    assert.ok(rows.length >= 2, `${rows.length} kept games listed`);
    assert.ok(rows.every((row) => row.download), 'each with its download');
    assert.match(rows[rows.length - 1].text, /1970/, 'the oldest last');
    assert.match(rows[0].link, /\?clock=[\d,]+&keys=/, 'the newest\'s replay link');
    const again = await browser.newPage();
    await again.goto(`${rows[0].link}&dump=1`);
    await again.waitForSelector('#report');
    web.assertSameAsRunner(await web.readDump(again), web.runner({ session: file }));
  });
});

test('junk where the list of kept games once stood: games are kept and played again all the same', async () => {
  for (const junk of ['null', '5', '"abc"', '{"a":1}', '[1,2']) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument((value) => {
      if (!sessionStorage.getItem('seeded')) {
        localStorage.setItem('minefield-games', value);
        sessionStorage.setItem('seeded', '1');
      }
    }, junk);
    await page.goto(`${browser.url}?seed=1`);
    await web.waitForFrames(page, 0);
    await web.typeKey(page, 'Enter');
    await web.press(page, 'Pause', ['Control']);
    await page.waitForFunction(() => document.body.dataset.status === '255');
    assert.strictEqual(await page.$eval('#ended-text', (e) => e.textContent),
                       'You stopped the game with Ctrl+Break. Play again?', junk);
    const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => /^minefield-game-\d+$/.test(k)));
    assert.strictEqual(kept.length, 1, `${junk}: the game is kept`);
    const before = await web.frames(page);
    await page.click('#again');
    await web.waitForFrames(page, before);
  }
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
    for (let i = 0; i < 100; ++i) localStorage.setItem(`minefield-game-${i}`, 'minefield session 1.0.0\nclock 0\n');
  });
  await web.typeKey(page, 'Enter');
  await web.press(page, 'Pause', ['Control']);
  await page.waitForFunction(() => document.body.dataset.status === '255');
  const kept = await page.evaluate(() => {
    const list = Object.keys(localStorage).map((key) => /^minefield-game-(\d+)$/.exec(key)).filter(Boolean)
      .map((found) => Number(found[1])).sort((a, b) => a - b);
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
