// The board's end in words beside the picture, on every screen the layout
// test knows: a win with its time, from the look of the first flag to the
// look of the last, and a loss; told to the screen reader once, over no
// control, and gone when the next board is dealt.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { after, before, describe, test } = require('node:test');

const web = require('./support');

let browser;
before(async () => { browser = await web.setUp(); });
after(async () => { await browser.close(); });

// The page's steady clock stands where the test sets it (milliseconds),
// so that a game's time is known to the millisecond: at 1,000,000 while
// the page starts.
async function clockedPage(width, height, touch) {
  const page = await browser.newPage(width, height, touch ? 3 : 1, touch ? { isMobile: true, hasTouch: true } : {});
  await page.evaluateOnNewDocument(() => {
    let now = 1000000;
    performance.now = () => now;
    globalThis.setTestClock = (ms) => { now = ms; };
  });
  return page;
}

// What the page shows once its layout has settled (the panel folded, the
// keys sized to the room left: a frame or two after the key).
async function seen(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { id: e.id || e.textContent.trim().slice(0, 20), left: r.left, top: r.top, right: r.right,
               bottom: r.bottom };
    };
    const words = document.getElementById('board-end');
    const controls = Array.from(document.querySelectorAll('button, a, summary, #status, #ended'))
      .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden').map(box);
    return { text: words.textContent, shown: words.getClientRects().length > 0 &&
                                              getComputedStyle(words).visibility !== 'hidden',
             box: box(words), canvas: box(document.getElementById('canvas')), controls,
             view: { width: innerWidth, height: innerHeight },
             said: Array.from(document.querySelectorAll('#reader p'), (p) => p.textContent) };
  });
}

// Half a pixel for the rounding of a fractional layout.
function overlap(a, b) {
  return a.left < b.right - 0.5 && a.right > b.left + 0.5 && a.top < b.bottom - 0.5 && a.bottom > b.top + 0.5;
}

// Beside the picture, wholly on the screen, over no control.
function assertBeside(s) {
  assert.ok(s.shown, 'the words are shown');
  assert.ok(!overlap(s.box, s.canvas), `the words ${JSON.stringify(s.box)} over the picture ${JSON.stringify(s.canvas)}`);
  assert.ok(s.box.left >= -0.5 && s.box.top >= -0.5 && s.box.right <= s.view.width + 0.5 &&
            s.box.bottom <= s.view.height + 0.5, `the words ${JSON.stringify(s.box)} on the screen`);
  assert.deepStrictEqual(s.controls.filter((b) => overlap(b, s.box)).map((b) => b.id), [], 'the words over no control');
}

// Seed 100's first 8x8 board, the cursor in its corner; each cell then
// flagged, row by row: flagging every cell wins. Its second board, dealt
// with Tab, has a mine at column 3, row 3, where the cursor goes.
const DEAL = ['x', 'Idle', 'Enter', 'Enter', 'Left', 'Up'];
function flagEveryCell() {
  const keys = [];
  for (let row = 1; row <= 8; ++row) {
    for (let col = 1; col <= 8; ++col) {
      keys.push('Enter');
      if (col < 8) keys.push(row % 2 === 1 ? 'Right' : 'Left');
    }
    if (row < 8) keys.push('Down');
  }
  return keys;
}
const WIN = [...DEAL, ...flagEveryCell()];
const LOSS = ['x', 'Idle', 'Enter', 'Enter', 'Right', 'Enter', 'Down', 'Space', 'Left', 'Space', 'Tab', 'Down',
              'Right', 'Space'];

const PAD = { Enter: '#actions [data-code=Enter]', Space: '#actions [data-code=Space]' };
const TYPED = { Enter: 'Enter', Space: 'Space' };

// The link plays all of the keys but the last, at once, with the clock at
// its start; the last is tapped or typed `ms` later.
async function playToTheEnd(page, touch, keys, ms) {
  const link = keys.slice(0, -1).join(' | ');
  await page.goto(`${browser.url}?seed=100&keys=${encodeURIComponent(link)}`);
  await page.waitForFunction(() => /waits for a key/.test(document.getElementById('status').textContent));
  assert.strictEqual((await seen(page)).text, '', 'no words while the board is played');
  await page.evaluate((at) => globalThis.setTestClock(1000000 + at), ms);
  const last = keys[keys.length - 1];
  const frames = await web.frames(page);
  if (touch) await page.tap(PAD[last]); else await web.press(page, TYPED[last]);
  await web.waitForFrames(page, frames);
}

describe('the board\'s end in words', () => {
  // Each screen of the layout test, a win of one of two times or a loss;
  // cut to tenths, 17.58 s and 62.09 s would read 0:17.6 and 1:02.1 rounded.
  const CASES = [
    { size: [844, 390], touch: true, keys: WIN, ms: 17580, words: 'You won in 0:17.5' },
    { size: [390, 844], touch: true, keys: LOSS, ms: 4000, words: 'A mine: you lost' },
    { size: [820, 1180], touch: true, keys: WIN, ms: 62090, words: 'You won in 1:02.0' },
    { size: [1366, 768], touch: false, keys: WIN, ms: 62090, words: 'You won in 1:02.0' },
    { size: [1920, 1080], touch: false, keys: LOSS, ms: 4000, words: 'A mine: you lost' },
  ];
  for (const c of CASES) {
    test(`${c.words} (${c.size.join('x')})`, async () => {
      const page = await clockedPage(...c.size, c.touch);
      await playToTheEnd(page, c.touch, c.keys, c.ms);
      const s = await seen(page);
      assert.strictEqual(s.text, c.words);
      assertBeside(s);
      assert.deepStrictEqual(s.said.filter((line) => line === c.words), [c.words], 'told to the screen reader once');
      assert.strictEqual(s.said[s.said.length - 1], c.words, 'after the game\'s own message');

      // A key ends the wait and the main menu reads it (Enter: PLAY), the
      // level menu's Enter deals the next board: the words are gone, and the
      // picture stands where it stood beside them.
      for (let i = 0; i < 2; ++i) {
        const frames = await web.frames(page);
        if (c.touch) await page.tap(PAD.Enter); else await web.press(page, 'Enter');
        await web.waitForFrames(page, frames);
      }
      await page.waitForFunction(() => Array.from(document.querySelectorAll('#reader p'))
        .some((p) => p.textContent === 'A board of 8 by 8 cells.' && p.nextElementSibling === null));
      const next = await seen(page);
      assert.strictEqual(next.text, '', 'no words on the next board');
      assert.ok(!next.shown, 'nothing shown beside the picture');
      assert.deepStrictEqual(next.canvas, s.canvas, 'the words took no room from the picture');
      assert.deepStrictEqual(next.said.filter((line) => line === c.words), [c.words], 'said once, not again');
      await page.close();
    });
  }

  // A hand-written session dropped on the page is watched at its pace: the
  // words give the time its looks hold (the first flag 300 ms after the
  // deal, 125 looks of 10 ms and the last of 450: 1.700 s).
  test('a watched session\'s win in the session\'s time', async () => {
    const looks = WIN.map((key, i) => `${i < DEAL.length ? 0 : i === DEAL.length ? 300 : i === WIN.length - 1 ? 450 : 10} ${key}`);
    const file = path.join(web.workFolder(), 'win.session');
    fs.writeFileSync(file, `minefield session 1.0.0\nclock 100\n${looks.join('\n')}\n`);
    const page = await browser.newPage(1366, 768);
    await page.goto(browser.url);
    await web.waitForFrames(page, 0);
    await web.dropPaths(page, [file]);
    await page.waitForFunction(() => /The session is over/.test(document.getElementById('status').textContent),
                               { timeout: 60000 });
    const s = await seen(page);
    assert.strictEqual(s.text, 'You won in 0:01.7');
    assertBeside(s);
    await page.close();
  });
});
