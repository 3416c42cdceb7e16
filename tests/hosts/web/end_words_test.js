// The board's end in words beside the picture: a win with its time on the
// page's clock, from the first flag to the last, beside the picture on a
// phone lying and on a laptop, and told to the screen reader.
'use strict';

const assert = require('assert');
const { after, before, describe, test } = require('node:test');

const web = require('./support');

let browser;
before(async () => { browser = await web.setUp(); });
after(async () => { await browser.close(); });

// The page's clock stands where the test sets it (milliseconds, local
// time), so that a game's time is known to the hundredth.
async function clockedPage(width, height, touch) {
  const page = await browser.newPage(width, height, touch ? 3 : 1, touch ? { isMobile: true, hasTouch: true } : {});
  // At 10:00:00.00 when the page opens.
  await page.evaluateOnNewDocument(() => {
    const Real = Date;
    globalThis.clockNow = new Real(2027, 0, 3, 10, 0, 0, 0).getTime();
    globalThis.setClock = (ms) => { globalThis.clockNow = ms; };
    globalThis.Date = class extends Real {
      constructor(...args) { if (args.length === 0 && globalThis.clockNow !== undefined) super(globalThis.clockNow); else super(...args); }
      static now() { return globalThis.clockNow !== undefined ? globalThis.clockNow : Real.now(); }
    };
  });
  return page;
}

function setClock(page, hours, minutes, seconds, ms) {
  return page.evaluate((h, m, s, x) => setClock(new Date(2027, 0, 3, h, m, s, x).getTime()), hours, minutes, seconds, ms);
}

async function seen(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const words = document.getElementById('board-end');
    const said = Array.from(document.querySelectorAll('#reader p'), (p) => p.textContent);
    return { text: words.textContent, shown: words.getClientRects().length > 0, box: box(words),
             canvas: box(document.getElementById('canvas')), view: { width: innerWidth, height: innerHeight },
             said };
  });
}

// Beside the picture, wholly on the screen.
function assertBeside(s) {
  assert.ok(s.shown, 'the words are shown');
  const over = s.box.left < s.canvas.right - 0.5 && s.box.right > s.canvas.left + 0.5 &&
               s.box.top < s.canvas.bottom - 0.5 && s.box.bottom > s.canvas.top + 0.5;
  assert.ok(!over, `the words ${JSON.stringify(s.box)} over the picture ${JSON.stringify(s.canvas)}`);
  assert.ok(s.box.left >= 0 && s.box.top >= 0 && s.box.right <= s.view.width && s.box.bottom <= s.view.height,
            'the words on the screen');
}

// The first 8x8 board of the link's clock, the cursor in its corner; each
// cell then flagged, row by row: flagging every cell wins.
const DEAL = 'x | Idle | Enter | Enter | Left | Up';
function flagEveryCell() {
  const keys = [];
  for (let row = 1; row <= 8; ++row) {
    for (let col = 1; col <= 8; ++col) {
      keys.push('Enter');
      if (col < 8) keys.push(row % 2 === 1 ? 'ArrowRight' : 'ArrowLeft');
    }
    if (row < 8) keys.push('ArrowDown');
  }
  return keys;
}

describe('the board\'s end in words', () => {
  // The deal at 10:00:00.00 on the page's clock; the first flag 5 s later,
  // the last at `last`: the time from the first flag to the last.
  const WINS = [
    { size: [844, 390], touch: true, last: [0, 22, 530], words: 'You won in 0:17.5' },  // 17.53 s
    { size: [1366, 768], touch: false, last: [1, 28, 470], words: 'You won in 1:23.4' },  // 83.47 s, cut to tenths
  ];
  for (const c of WINS) {
    test(`a win: ${c.words} (${c.size.join('x')})`, async () => {
      const page = await clockedPage(...c.size, c.touch);
      await page.goto(`${browser.url}?clock=4242&keys=${encodeURIComponent(DEAL)}`);
      await page.waitForFunction(() => /waits for a key/.test(document.getElementById('status').textContent));
      const keys = flagEveryCell();
      await setClock(page, 10, 0, 5, 0);
      for (const key of keys.slice(0, -1)) await web.typeKey(page, key);
      assert.strictEqual((await seen(page)).text, '', 'no words while the board is played');
      await setClock(page, 10, ...c.last);
      await web.typeKey(page, keys[keys.length - 1]);
      const s = await seen(page);
      assert.strictEqual(s.text, c.words);
      assert.ok(s.said.includes(c.words), 'told to the screen reader');
      assertBeside(s);
      await page.close();
    });
  }
});
