// The page played without a keyboard: by taps alone on a phone's screen
// (touch emulated), the board zoomed to cells a finger can hit, a long
// press for each flag; and with a gamepad alone (a stand-in for
// navigator.getGamepads in the standard mapping). Each game is won by the
// game's own rule (every cell flagged), kept by the page as a session, and
// minefield-replay --session --verify finds its ending reproduced.
'use strict';

const assert = require('assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { after, before, describe, test } = require('node:test');

const web = require('./support');

let browser;
before(async () => { browser = await web.setUp(); });
after(async () => { await browser.close(); });

// The page's point over a point of the 640x480 screen, through the
// canvas's scale and the zoom.
async function pagePoint(page, x, y) {
  return page.evaluate((sx, sy) => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return [box.left + (sx + 0.5) * box.width / 640, box.top + (sy + 0.5) * box.height / 480];
  }, x, y);
}

// The text of the last session the page kept, once it holds `words` key
// words in all.
async function keptSession(page, words) {
  const handle = await page.waitForFunction((n) => {
    // The games kept, each under its start: the newest last.
    const list = Object.keys(localStorage).map((key) => /^minefield-game-(\d+)$/.exec(key)).filter(Boolean)
      .map((found) => Number(found[1])).sort((a, b) => a - b);
    const text = list.length ? localStorage.getItem(`minefield-game-${list[list.length - 1]}`) : null;
    if (!text) return null;
    let count = 0;
    for (const line of text.split('\n')) {
      const parts = line.split(' ');
      if (/^\d+$/.test(parts[0])) count += parts.slice(1).filter((w) => !w.startsWith('Idle')).length;
    }
    return count >= n ? text : null;
  }, { timeout: 20000 }, words);
  return handle.jsonValue();
}

// The session verifies, and its one board was the smallest, won.
function assertWonAndVerified(text, name) {
  const file = path.join(web.workFolder(), `${name}.session`);
  fs.writeFileSync(file, text);
  const verified = web.verify(file);
  assert.strictEqual(verified.status, 0, verified.stderr);
  assert.match(verified.stderr, /reproduced/);
  const summary = spawnSync(web.options.replay, ['--art', web.options.art, '--summary', file], { encoding: 'utf8' });
  assert.match(summary.stdout, /^ +8x8, 10 mines +won /m, summary.stdout);
}

function cellCentre(col, row) { return [239 + 20 * (col - 1) + 10, 208 + 20 * (row - 1) + 11]; }

describe('taps alone on a phone', () => {
  test('win a game: a tap a key, taps on the entries, a long press a flag on the zoomed board', async (t) => {
    const page = await browser.newPage(390, 844, 3, { isMobile: true, hasTouch: true });
    await page.goto(browser.url);
    await web.waitForFrames(page, 0);
    const tap = async (x, y) => {
      const frames = await web.frames(page);
      await page.touchscreen.tap(...await pagePoint(page, x, y));
      await web.waitForFrames(page, frames);
    };
    await tap(320, 240);  // the splash: any key
    await tap(320, 135);  // PLAY
    await tap(320, 135);  // the smallest board
    // Zoomed: a cell is at least 24 CSS pixels; the whole board stays on
    // the stage.
    const zoom = await page.evaluate(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      const stage = document.getElementById('stage').getBoundingClientRect();
      const k = box.width / 640;
      return { cell: 20 * k, left: box.left + 237 * k - stage.left, right: box.left + 401 * k - stage.right,
               top: box.top + 207 * k - stage.top, bottom: box.top + 371 * k - stage.bottom,
               zoom: Number(document.body.dataset.zoom) };
    });
    assert.ok(zoom.zoom > 1 && zoom.cell >= 24, `cells of ${zoom.cell} CSS pixels at a zoom of ${zoom.zoom}`);
    t.diagnostic(`the 8x8 board zoomed ${zoom.zoom}x: cells of ${zoom.cell.toFixed(1)} CSS pixels`);
    assert.ok(zoom.left >= -1 && zoom.right <= 1 && zoom.top >= -1 && zoom.bottom <= 1,
              `the board on the stage: ${JSON.stringify(zoom)}`);
    for (let col = 1; col <= 8; ++col) {
      for (let row = 1; row <= 8; ++row) {
        const frames = await web.frames(page);
        const [x, y] = await pagePoint(page, ...cellCentre(col, row));
        await page.touchscreen.touchStart(x, y);
        await page.waitForFunction((n) => Number(document.body.dataset.frames) > n, {}, frames);
        await page.touchscreen.touchEnd();
      }
    }
    // The win's message shows: the zoom takes in its row above the board.
    const message = await page.evaluate(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return box.top + 26 * box.height / 480 - document.getElementById('stage').getBoundingClientRect().top;
    });
    assert.ok(message >= -1, `the message's row on the stage: ${message}`);
    // The win's wait: a tap anywhere is a key, which the main menu reads.
    await tap(...cellCentre(4, 4));
    // Off the board, the picture is as the window's rule has it.
    assert.strictEqual(await page.evaluate(() => document.getElementById('canvas').style.transform), '');
    await tap(320, 250);  // QUIT: Up, Enter
    await page.waitForFunction(() => document.body.classList.contains('closing'));
    await page.touchscreen.tap(...await pagePoint(page, 320, 240));  // the closing screen's key
    await page.waitForFunction(() => document.body.dataset.status === '0');
    const text = await keptSession(page, 3 + 64 + 1 + 2 + 1);
    assertWonAndVerified(text, 'tapped');
    await page.close();
  });
});

describe('a gamepad alone', () => {
  test('win a game with the standard mapping: A, the d-pad, the right shoulder', async () => {
    const page = await browser.newPage(800, 600);
    // A pad of the standard mapping whose buttons the test holds.
    await page.evaluateOnNewDocument(() => {
      const pad = { index: 0, id: 'stand-in', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      window.standInPad = pad;
      navigator.getGamepads = () => [pad, null, null, null];
    });
    await page.goto(browser.url);
    await web.waitForFrames(page, 0);
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
    const A = 0, B = 1, RB = 5, UP = 12, DOWN = 13, LEFT = 14, RIGHT = 15;
    const hold = (button, down) => page.evaluate((b, d) => {
      window.standInPad.buttons[b] = { pressed: d, value: d ? 1 : 0 };
    }, button, down);
    const push = async (button) => {
      const keys = await page.evaluate(() => document.body.dataset.frames);
      await hold(button, true);
      await page.waitForFunction((n) => document.body.dataset.frames !== n, {}, keys);
      await hold(button, false);
      await new Promise((resolve) => setTimeout(resolve, 40));
    };
    await push(A);  // the splash
    await push(A);  // PLAY
    await push(A);  // the smallest board
    await push(LEFT);
    await push(UP);
    for (let row = 1; row <= 8; ++row) {
      for (let col = 1; col <= 8; ++col) {
        await push(RB);
        if (col < 8) await push(row % 2 === 1 ? RIGHT : LEFT);
      }
      if (row < 8) await push(DOWN);
    }
    await push(B);  // the win's wait: any button
    await push(UP);  // QUIT
    await hold(A, true);  // chosen: the closing screen
    await page.waitForFunction(() => document.body.classList.contains('closing'));
    await hold(A, false);
    await new Promise((resolve) => setTimeout(resolve, 40));
    await hold(B, true);  // its key
    await page.waitForFunction(() => document.body.dataset.status === '0');
    const text = await keptSession(page, 3 + 2 + 64 + 56 + 7 + 1 + 2 + 1);
    assertWonAndVerified(text, 'gamepad');
    await page.close();
  });
});

describe('the screen reader', () => {
  test('is told what the screen shows where it changes, line by line', async () => {
    const page = await browser.newPage(800, 600);
    // The link's clock with no keys: the player's keys on that clock.
    await page.goto(`${browser.url}?seed=100`);
    await web.waitForFrames(page, 0);
    for (const key of ['x', 'Enter', 'Enter', 'ArrowRight', 'Enter', 'ArrowDown', 'Space', 'ArrowLeft', 'Space']) {
      await web.typeKey(page, key);
    }
    const said = await page.evaluate(() => Array.from(document.querySelectorAll('#reader p'), (p) => p.textContent));
    const region = await page.evaluate(() => {
      const reader = document.getElementById('reader');
      return [reader.getAttribute('aria-live'), reader.getAttribute('role')];
    });
    assert.deepStrictEqual(region, ['polite', 'log']);
    // Read off minefield-replay's screens for the same keys: the flag at
    // (3, 2), a 1 at (3, 3), a 3 at (2, 3).
    const board = web.runner({ seed: 100, keys: 'x | Enter | Enter | Right | Enter | Down | Space | Left | Space' });
    const cellColour = (col, row) => board.screen[(208 + 20 * (row - 1) + 10) * 640 + 239 + 20 * (col - 1) + 9];
    assert.deepStrictEqual([cellColour(3, 3), cellColour(2, 3)], [9, 11], 'the 1 in light blue, the 3 in light cyan');
    assert.deepStrictEqual(said, [
      'The maker\'s logo. Any key goes on.',
      'Menu: entry 1 of 3 marked.',
      'Menu: entry 1 of 3 marked.',
      'A board of 8 by 8 cells.',
      'Column 3, row 2: closed.',
      'Flag planted: column 3, row 2.',
      'Column 3, row 3: closed.',
      'Opened column 3, row 3: 1 mine around.',
      'Column 2, row 3: closed.',
      'Opened column 2, row 3: 3 mines around.',
    ]);
    await page.close();
  });

  test('is told the help page and the closing screen, its text as words', async () => {
    const page = await browser.newPage(800, 600);
    await page.goto(`${browser.url}?seed=100`);
    await web.waitForFrames(page, 0);
    const said = () => page.evaluate(() => Array.from(document.querySelectorAll('#reader p'), (p) => p.textContent));
    for (const key of ['x', 'ArrowDown', 'Enter']) await web.typeKey(page, key);
    assert.strictEqual((await said()).at(-1), 'The help page. Any key leaves it.');
    for (const key of ['ArrowDown', 'ArrowDown', 'Enter']) await web.typeKey(page, key);
    await page.waitForFunction(() => document.body.classList.contains('closing'));
    const lines = await said();
    const first = lines.indexOf('The closing screen. Any key ends the game.');
    assert.ok(first >= 0, `the closing screen told: ${JSON.stringify(lines)}`);
    assert.deepStrictEqual(lines.slice(first + 1, first + 4),
                           ['The Minefield port project', 'The best games a Man can get', 'now on the machines of today']);
    await page.close();
  });
});

describe('the palette setting', () => {
  test('shows the canvas in the palette chosen and remembers it', async () => {
    const page = await browser.newPage(800, 600);
    await page.goto(`${browser.url}?seed=100`);
    await web.waitForFrames(page, 0);
    for (const key of ['x', 'Enter', 'Enter', 'ArrowDown', 'Space']) await web.typeKey(page, key);
    // The opened 3 at (2, 3): a pixel of its plate clear of the digit and
    // the rim (the cell's column 14, row 15), in the canvas's colours.
    const plate = () => page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const [x, y] = [Math.floor((239 + 20 + 14.5) * canvas.width / 640), Math.floor((208 + 40 + 15.5) * canvas.height / 480)];
      const [r, g, b] = canvas.getContext('2d').getImageData(x, y, 1, 1).data;
      return (r << 16) | (g << 8) | b;
    });
    assert.strictEqual(await plate(), 0x555555, 'the VGA\'s dark grey at first');
    await page.select('#palette', 'high-contrast');
    await page.waitForFunction(() => document.body.dataset.palette === 'high-contrast');
    assert.strictEqual(await plate(), 0x5a5a5a, 'the high-contrast palette\'s plate');
    const stored = await page.evaluate(() => localStorage.getItem('minefield-palette'));
    assert.strictEqual(stored, 'high-contrast');
    // Opened again, the page shows the palette it remembers.
    const again = await page.browserContext().newPage();
    await again.goto(browser.url);
    await web.waitForFrames(again, 0);
    assert.strictEqual(await again.evaluate(() => document.getElementById('palette').value), 'high-contrast');
    await again.close();
    await page.close();
  });
});
