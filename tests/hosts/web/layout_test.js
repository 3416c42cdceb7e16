// The page's layout on the screens people play on, lying and standing:
// while a game is played the picture is 4:3 and nearly as large as the
// screen allows, with nothing over it; the panel's one button brings the
// buttons back beside it; the closing screen and the end's words are
// wholly on the screen, over no control.
'use strict';

const assert = require('assert');
const { after, before, describe, test } = require('node:test');

const web = require('./support');

let browser;
before(async () => { browser = await web.setUp(); });
after(async () => { await browser.close(); });

const SCREENS = [
  { name: 'a phone lying', size: [844, 390], touch: true },
  { name: 'a phone standing', size: [390, 844], touch: true },
  { name: 'a tablet standing', size: [820, 1180], touch: true },
  { name: 'a laptop', size: [1366, 768] },
  { name: 'a monitor', size: [1920, 1080] },
];

// Every shown control's box, and the canvas's and the text screen's, in
// CSS pixels.
function boxes(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const controls = Array.from(document.querySelectorAll('button, a, summary, #status, #ended'))
      .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden')
      .map((e) => ({ id: e.id || e.textContent.trim().slice(0, 20), ...box(e) }));
    return { canvas: box(document.getElementById('canvas')), text: box(document.getElementById('text')), controls,
             view: { width: innerWidth, height: innerHeight } };
  });
}

const PAD = { Enter: '#actions [data-code=Enter]', ArrowDown: '#arrows [data-code=ArrowDown]', Any: '#pad-any' };

// A key as the player gives it: tapped on a touch screen (a typed key would
// hide the on-screen keys), else typed; then the game's next frame.
async function play(page, touch, key) {
  const before = await web.frames(page);
  if (touch) await page.tap(PAD[key]); else await web.press(page, key);
  await web.waitForFrames(page, before);
}

// Half a pixel for the rounding of a fractional layout.
function overlap(a, b) {
  return a.left < b.right - 0.5 && a.right > b.left + 0.5 && a.top < b.bottom - 0.5 && a.bottom > b.top + 0.5;
}

function inside(a, view) {
  return a.left >= -0.5 && a.top >= -0.5 && a.right <= view.width + 0.5 && a.bottom <= view.height + 0.5;
}

describe('every screen', () => {
  for (const c of SCREENS) {
    const [width, height] = c.size;
    test(`${c.name}, ${width}x${height}`, async () => {
      const page = await browser.newPage(width, height, c.touch ? 3 : 1,
                                         c.touch ? { isMobile: true, hasTouch: true } : {});
      await page.goto(`${browser.url}?seed=1`);
      await web.waitForFrames(page, 0);
      assert.strictEqual(await page.evaluate(() => document.body.classList.contains('touch')), Boolean(c.touch),
                         'the on-screen keys on a touch screen alone');
      // The panel comes after the first screen, before any key, beside the
      // picture and not over it.
      await page.waitForFunction(() => document.body.classList.contains('panel'), { timeout: 2000 });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const first = await boxes(page);
      assert.strictEqual(await page.evaluate(() => document.getElementById('more').ariaExpanded), 'true',
                         'the panel\'s button says it is open');
      const status = first.controls.find((one) => one.id === 'status');
      assert.ok(status && inside(status, first.view) && !overlap(status, first.canvas),
                'the status line on the screen, not over the picture');
      // Played, by the on-screen keys where they are shown.
      await play(page, c.touch, 'Enter');
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const playing = await boxes(page);
      assert.strictEqual(await page.evaluate(() => document.body.classList.contains('panel')), false,
                         'the panel folded away while playing');
      const { canvas, view } = playing;
      assert.ok(Math.abs(canvas.width * 3 - canvas.height * 4) <= 4, `4:3: ${canvas.width}x${canvas.height}`);
      const largest = Math.min(view.width, view.height * 4 / 3);
      assert.ok(canvas.width >= 0.9 * largest,
                `the picture is ${canvas.width.toFixed(1)} wide, less than 90 % of the ${largest.toFixed(1)} it could be`);
      assert.ok(inside(canvas, view), 'the picture is wholly on the screen');
      const over = playing.controls.filter((b) => overlap(b, canvas)).map((b) => b.id);
      assert.deepStrictEqual(over, [], 'nothing over the picture');
      for (const b of playing.controls) assert.ok(inside(b, view), `${b.id} is on the screen`);

      // The one button brings the panel back, over nothing.
      await page.click('#more');
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const panel = await boxes(page);
      for (const id of ['touch-keys', 'download', 'status']) {
        const b = panel.controls.find((one) => one.id === id);
        assert.ok(b && inside(b, panel.view), `${id} shown on the screen`);
        assert.ok(!overlap(b, panel.canvas), `${id} not over the picture`);
      }
      await page.click('#more');

      // To the closing screen: its whole text on the screen, then the end's
      // words, over no control.
      for (const key of ['ArrowDown', 'ArrowDown', 'Enter']) await play(page, c.touch, key);
      await page.waitForFunction(() => document.body.classList.contains('closing'));
      const closing = await boxes(page);
      assert.ok(closing.text.width > 0 && inside(closing.text, closing.view),
                `the closing screen's text is on the screen: ${JSON.stringify(closing.text)}`);
      const text = closing.text;
      assert.deepStrictEqual(closing.controls.filter((b) => overlap(b, text)).map((b) => b.id), [],
                             'nothing over the closing screen');
      if (c.touch) {
        assert.ok(closing.controls.some((b) => b.id === 'pad-any'), 'the Any key pad while the key is awaited');
      }
      if (c.touch) await page.tap(PAD.Any); else await web.press(page, 'Enter');
      await page.waitForFunction(() => document.body.dataset.status === '0');
      const ended = await boxes(page);
      const box = ended.controls.find((b) => b.id === 'ended');
      assert.ok(box && inside(box, ended.view), 'the end\'s box is wholly on the screen');
      assert.deepStrictEqual(ended.controls.filter((b) => b.id !== 'ended' && !['again', 'output'].includes(b.id) &&
                                                         overlap(b, box)).map((b) => b.id), [],
                             'the end\'s box over no control');
      assert.ok(!ended.controls.some((b) => b.id === 'pad-any'), 'no Any key pad once the game has ended');
    });
  }
});

test('the keys say what they are and do', async () => {
  const page = await browser.newPage(390, 844, 3, { isMobile: true, hasTouch: true });
  await page.goto(browser.url);
  await web.waitForFrames(page, 0);
  const names = await page.$$eval('.key', (keys) => keys.map((k) => k.getAttribute('aria-label')));
  assert.deepStrictEqual(names, ['Up: move up', 'Left: move left', 'Right: move right', 'Down: move down',
                                 'Space: open', 'Enter: flag, choose', 'Tab: deal again', 'Esc: back', 'Any key: ends']);
  const words = await page.$eval('#status', (e) => e.textContent);
  assert.match(words, /^Tap the arrows/, 'a touch screen\'s words');
  assert.doesNotMatch(words, /Drop|keyboard/);
});
