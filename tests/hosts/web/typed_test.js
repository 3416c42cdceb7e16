// The page played as a person plays it: keys typed, on-screen keys tapped,
// on screens from a phone's to a large monitor's and in full screen; what
// it shows compared with minefield-replay for the same keys.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { after, before, describe, test } = require('node:test');

const web = require('./support');

let browser;
before(async () => { browser = await web.setUp(); });
after(async () => { await browser.close(); });

// The stage's size in device pixels.
async function stageSize(page) {
  return page.evaluate(() => {
    const stage = document.getElementById('stage');
    const ratio = window.devicePixelRatio;
    return { width: Math.round(stage.clientWidth * ratio), height: Math.round(stage.clientHeight * ratio), ratio };
  });
}

// Resizes the viewport so that the stage is width x height CSS pixels.
async function sizeStage(page, width, height) {
  for (let tries = 0; tries < 5; ++tries) {
    const viewport = page.viewport();
    const now = await page.evaluate(() => document.getElementById('stage').clientHeight);
    if (now === height && viewport.width === width) break;
    await page.setViewport({ ...viewport, width, height: viewport.height + height - now });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  }
  await page.waitForFunction((w, h) => document.getElementById('stage').clientHeight === h &&
                                       document.getElementById('canvas').width % 640 === 0, {}, width, height);
}

// The canvas shows the runner's picture: by whole pixels exactly, or by
// sharp bilinear (whole-pixel blocks, then bilinear down) within the
// rounding of its weights; a plain bilinear scaling from 640x480 or a
// nearest-neighbour one misses by far more.
async function assertCanvasShows(page, expected) {
  // Laid out anew for the last change of the stage.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const stage = await stageSize(page);
  const fit = web.expectedFit(stage.width, stage.height);
  const box = await web.canvasBox(page);
  assert.deepStrictEqual([Math.round(box.width * stage.ratio), Math.round(box.height * stage.ratio)],
                         [fit.width, fit.height], `the picture's size on a ${stage.width}x${stage.height} stage`);
  // Whole pixels as the screen shows them; a smooth picture as the canvas
  // holds it, a pixel for each of the device's (the browser's compositor
  // may place it a fraction of a pixel off).
  let shot;
  if (fit.whole) {
    shot = web.decodePng(await page.screenshot({ clip: box }));
  } else {
    const bytes = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let binary = '';
      for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return btoa(binary);
    });
    const rgba = Buffer.from(bytes, 'base64');
    shot = { rgb: new Uint32Array(fit.width * fit.height) };
    for (let i = 0; i < shot.rgb.length; ++i) shot.rgb[i] = (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
  }
  const up = Math.max(1, Math.ceil(fit.width / 640), Math.ceil(fit.height / 480));
  let differ = 0, first = -1;
  for (let y = 0; y < fit.height; ++y) {
    for (let x = 0; x < fit.width; ++x) {
      const got = shot.rgb[y * fit.width + x];
      let want;
      if (fit.whole) {
        want = expected.picture[Math.floor(y * 480 / fit.height) * 640 + Math.floor(x * 640 / fit.width)];
        if (got === want) continue;
      } else {
        want = sharpBilinear(expected.picture, up, fit.width, fit.height, x, y);
        if (closeTo(got, want, 2)) continue;
      }
      if (first < 0) first = y * fit.width + x;
      ++differ;
    }
  }
  const allowed = 0;
  assert.ok(differ <= allowed, `${differ} of ${fit.width}x${fit.height} screenshot pixels differ ` +
                               `(first at ${first % fit.width},${Math.floor(first / fit.width)})`);
  return fit;
}

function closeTo(a, b, tolerance) {
  for (const shift of [16, 8, 0]) {
    if (Math.abs(((a >> shift) & 255) - ((b >> shift) & 255)) > tolerance) return false;
  }
  return true;
}

// The picture scaled up by `up` in whole pixels, sampled bilinearly at the
// centre of the target's pixel (x, y).
function sharpBilinear(picture, up, width, height, x, y) {
  const sx = Math.min(Math.max((x + 0.5) * 640 * up / width - 0.5, 0), 640 * up - 1);
  const sy = Math.min(Math.max((y + 0.5) * 480 * up / height - 0.5, 0), 480 * up - 1);
  const x0 = Math.floor(sx), y0 = Math.floor(sy);
  const x1 = Math.min(x0 + 1, 640 * up - 1), y1 = Math.min(y0 + 1, 480 * up - 1);
  const fx = sx - x0, fy = sy - y0;
  const at = (px, py) => picture[Math.floor(py / up) * 640 + Math.floor(px / up)];
  let out = 0;
  for (const shift of [16, 8, 0]) {
    const c = (v) => (v >> shift) & 255;
    const top = c(at(x0, y0)) * (1 - fx) + c(at(x1, y0)) * fx;
    const bottom = c(at(x0, y1)) * (1 - fx) + c(at(x1, y1)) * fx;
    out |= Math.round(top * (1 - fy) + bottom * fy) << shift;
  }
  return out;
}

const GAME = ['Enter', 'Enter', 'Enter', 'ArrowRight', 'ArrowDown', 'Space', 'ArrowLeft', 'Enter'];
const SCRIPT_NAMES = { ArrowRight: 'Right', ArrowLeft: 'Left', ArrowUp: 'Up', ArrowDown: 'Down', Escape: 'Esc' };
const scriptOf = (keys) => keys.map((k) => SCRIPT_NAMES[k] || k).join(' | ');

// The picture's size by the window's rule: whole multiples where they fill
// the stage's 4:3 area, sharp bilinear elsewhere, below 640x480 too.
const SCREENS = [
  { name: 'a stage of 640x480: whole pixels, 1x', stage: [700, 480] },
  { name: 'a stage of 1280x960: whole pixels, 2x', stage: [1400, 960] },
  { name: 'a phone, 390x844 at ratio 3, upright', viewport: [390, 844, 3], touch: true },
  { name: 'a phone lying, 844x390 at ratio 3', viewport: [844, 390, 3], touch: true },
  { name: 'a laptop, 1366x768', viewport: [1366, 768, 1] },
  { name: 'a monitor, 1920x1080', viewport: [1920, 1080, 1] },
  { name: 'a small window, 500x400', viewport: [500, 400, 1] },
];

describe('the picture fills the screen, 4:3, crisp', () => {
  for (const c of SCREENS) {
    test(c.name, async () => {
      const [width, height, ratio] = c.viewport || [c.stage[0], c.stage[1] + 60, 1];
      const page = await browser.newPage(width, height, ratio, c.touch ? { isMobile: true, hasTouch: true } : {});
      await page.goto(`${browser.url}?seed=9`);
      await web.waitForFrames(page, 0);
      for (const key of GAME) await web.typeKey(page, key);
      if (c.stage) await sizeStage(page, c.stage[0], c.stage[1]);
      // A typed key hides the on-screen keys: they come back by the toggle.
      if (c.touch) {
        await web.openPanel(page);
        await page.click('#touch-keys');
        await page.waitForFunction(() => document.body.classList.contains('touch'));
      }
      const fit = await assertCanvasShows(page, web.runner({ seed: 9, keys: scriptOf(GAME) }));
      if (c.stage) assert.ok(fit.whole, 'whole pixels');
      // Nothing covers the picture; the key line is all there.
      const overlaps = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return Array.from(document.querySelectorAll('#arrows, #actions, #bar')).filter((e) => {
          const b = e.getBoundingClientRect();
          // Half a pixel for the rounding of a fractional layout.
          return b.width > 0 && b.left < r.right - 0.5 && b.right > r.left + 0.5 && b.top < r.bottom - 0.5 &&
                 b.bottom > r.top + 0.5;
        }).map((e) => e.id);
      });
      assert.deepStrictEqual(overlaps, [], 'nothing over the picture');
      const status = await page.$eval('#status', (e) => {
        const r = e.getBoundingClientRect();
        return { fits: e.scrollWidth <= e.clientWidth + 1 && r.bottom <= window.innerHeight && r.right <= window.innerWidth };
      });
      assert.ok(status.fits, 'the key line is not cut off');
      const shot = path.join(web.workFolder(), `${c.name.replace(/\W+/g, '-')}.png`);
      fs.writeFileSync(shot, await page.screenshot());
    });
  }

  test('full screen by F11 and back; the game sees neither press', async () => {
    const page = await browser.newPage(1366, 768);
    await page.goto(`${browser.url}?seed=9`);
    await web.waitForFrames(page, 0);
    for (const key of GAME) await web.typeKey(page, key);
    const shown = await web.frames(page);
    await web.press(page, 'F11');
    await page.waitForFunction(() => document.fullscreenElement === document.getElementById('app'));
    await page.waitForFunction(() => document.getElementById('stage').clientHeight === window.innerHeight);
    await assertCanvasShows(page, web.runner({ seed: 9, keys: scriptOf(GAME) }));
    await web.press(page, 'F11');
    await page.waitForFunction(() => document.fullscreenElement === null);
    assert.strictEqual(await web.frames(page), shown);
  });

  test('a browser with no full screen (as iOS Safari): no button, the page fills the window', async () => {
    const page = await browser.newPage(390, 844, 3, { isMobile: true, hasTouch: true });
    await page.evaluateOnNewDocument(() => { delete Element.prototype.requestFullscreen; });
    await page.goto(`${browser.url}?seed=9`);
    await web.waitForFrames(page, 0);
    assert.strictEqual(await page.$eval('#fullscreen', (e) => e.hidden), true, 'no Full screen button');
    const filled = await page.evaluate(() => {
      const body = document.body.getBoundingClientRect();
      const canvas = document.getElementById('canvas').getBoundingClientRect();
      return { body: [body.width, body.height], canvasWidth: canvas.width, window: [innerWidth, innerHeight] };
    });
    assert.deepStrictEqual(filled.body, filled.window, 'the page fills the window');
    assert.ok(Math.abs(filled.canvasWidth - 390) < 1, `the picture is as wide as the phone: ${filled.canvasWidth}`);
  });

  test('the help page at 2x after a resize from 1x', async () => {
    const page = await browser.newPage(700, 600);
    await page.goto(`${browser.url}?seed=3`);
    await web.waitForFrames(page, 0);
    await sizeStage(page, 700, 480);
    for (const key of ['Enter', 'ArrowDown', 'Enter']) await web.typeKey(page, key);
    await sizeStage(page, 1400, 960);
    await page.waitForFunction(() => document.getElementById('canvas').getBoundingClientRect().width === 1280);
    await assertCanvasShows(page, web.runner({ seed: 3, keys: 'Enter | Down | Enter' }));
  });
});

// Taps on the on-screen keys, as a finger taps them: every key of the pad
// through a short game and the closing screen, compared byte for byte.
async function tap(page, selector) {
  const before = await web.frames(page);
  const box = await (await page.$(selector)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await web.waitForFrames(page, before);
}

const PAD = {
  Up: '#arrows [data-code=ArrowUp]', Down: '#arrows [data-code=ArrowDown]', Left: '#arrows [data-code=ArrowLeft]',
  Right: '#arrows [data-code=ArrowRight]', Space: '#actions [data-code=Space]',
  Enter: '#actions .game[data-code=Enter]', Tab: '#actions [data-code=Tab]', Esc: '#actions [data-code=Escape]',
  Any: '#pad-any',
};

describe('on-screen keys', () => {
  for (const [width, height] of [[390, 844], [844, 390]]) {
    test(`every key tapped through a game, ${width}x${height}, the same as the runner`, async () => {
      const page = await browser.newPage(width, height, 3, { isMobile: true, hasTouch: true });
      await page.goto(`${browser.url}?seed=9&dump=1`);
      await page.waitForSelector('#report');
      assert.ok(await page.evaluate(() => document.body.classList.contains('touch')), 'shown on a touch screen');
      const taps = ['Enter', 'Down', 'Up', 'Enter', 'Enter', 'Right', 'Down', 'Left', 'Space', 'Right', 'Right',
                    'Enter', 'Tab', 'Up', 'Space', 'Esc'];
      for (const key of taps) await tap(page, PAD[key]);
      web.assertSameAsRunner(await web.readDump(page), web.runner({ seed: 9, keys: taps.join(' | ') }));
      // Then to the closing screen, whose key ends the run.
      const closing = ['Down', 'Down', 'Enter'];
      for (const key of closing) await tap(page, PAD[key]);
      assert.ok(await page.evaluate(() => document.body.classList.contains('closing')), 'the closing screen\'s key');
      await page.touchscreen.tap(...Object.values(await (await page.$(PAD.Any)).boundingBox()).slice(0, 2).map((v) => v + 20));
      await page.waitForFunction(() => document.body.dataset.status === '0');
      const all = taps.concat(closing, ['Enter']).join(' | ');
      web.assertSameAsRunner(await web.readDump(page), web.runner({ seed: 9, keys: all }));
    });
  }

  test('a key held on screen repeats as a held key does', async () => {
    const page = await browser.newPage(390, 844, 3, { isMobile: true, hasTouch: true });
    await page.goto(`${browser.url}?seed=2&keys=${encodeURIComponent('Enter | Enter | Down Down Enter')}&dump=1`);
    await page.waitForSelector('#report');
    const sentKeys = () => page.evaluate(() => Number(document.body.dataset.keys || 0));
    const box = await (await page.$(PAD.Right)).boundingBox();
    await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => Number(document.body.dataset.keys || 0) >= 6);
    await page.touchscreen.touchEnd();
    const sent = await sentKeys();
    await page.waitForFunction((n) => Number(document.body.dataset.frames) >= n, {}, 1 + sent);
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.strictEqual(await sentKeys(), sent, 'the repeat stops when the finger lifts');
    const keys = 'Enter | Enter | Down Down Enter | ' + Array(sent).fill('Right').join(' | ');
    web.assertSameAsRunner(await web.readDump(page), web.runner({ seed: 2, keys }));
  });

  test('shown on touch until a key is typed; the toggle decides over both, and is remembered', async () => {
    const page = await browser.newPage(390, 844, 3, { isMobile: true, hasTouch: true });
    await page.goto(`${browser.url}?seed=1`);
    await web.waitForFrames(page, 0);
    const shown = () => page.evaluate(() => document.body.classList.contains('touch') &&
                                           getComputedStyle(document.getElementById('arrows')).display !== 'none');
    assert.strictEqual(await shown(), true, 'a touch screen');
    await web.typeKey(page, 'Enter');
    assert.strictEqual(await shown(), false, 'hidden by a typed key');
    await web.openPanel(page);
    await page.tap('#touch-keys');
    assert.strictEqual(await shown(), true, 'shown by the toggle');
    await web.typeKey(page, 'ArrowDown');
    assert.strictEqual(await shown(), true, 'the toggle wins over typed keys');
    await page.reload();
    await web.waitForFrames(page, 0);
    assert.strictEqual(await shown(), true, 'remembered');
    await web.openPanel(page);
    await page.tap('#touch-keys');
    assert.strictEqual(await shown(), false, 'hidden by the toggle');

    const desk = await browser.newPage(1366, 768);
    await desk.goto(`${browser.url}?seed=1`);
    await web.waitForFrames(desk, 0);
    assert.strictEqual(await desk.evaluate(() => document.body.classList.contains('touch')), false, 'no touch: none');
    await web.openPanel(desk);
    await desk.click('#touch-keys');
    assert.strictEqual(await desk.evaluate(() => document.body.classList.contains('touch')), true, 'shown by the toggle');
    // The button gave the focus back: Space goes to the game, not to it.
    await web.typeKey(desk, 'Enter');
    assert.strictEqual(await desk.evaluate(() => document.activeElement === document.body), true);
  });
});

describe('keys stay polite', () => {
  test('keys the game takes stay from the browser, its own keys stay the browser\'s', async () => {
    const page = await browser.newPage();
    await page.goto(`${browser.url}?seed=1`);
    await web.waitForFrames(page, 0);
    await page.evaluate(() => {
      window.seen = '';
      window.addEventListener('keydown', (e) => { window.seen += `${e.code}=${e.defaultPrevented} `; });
    });
    await web.typeKey(page, 'Enter');
    for (const key of ['ArrowDown', 'Tab', 'Space', 'F12']) await web.press(page, key);
    await web.press(page, 'KeyR', ['Control']);
    assert.strictEqual(await page.evaluate(() => window.seen),
                       'Enter=true ArrowDown=true Tab=true Space=true F12=false ControlLeft=false KeyR=false ');
  });

  test('a held arrow never scrolls; once the game ends the keys are the browser\'s', async () => {
    const page = await browser.newPage(390, 500, 1, { isMobile: true, hasTouch: true });
    await page.goto(`${browser.url}?seed=1&keys=${encodeURIComponent('Enter | Enter | Enter')}`);
    await page.waitForFunction(() => /waits/.test(document.getElementById('status').textContent));
    await web.openPanel(page);
    await page.tap('#touch-keys');  // the on-screen keys make the page taller than the window
    for (let i = 0; i < 30; ++i) await page.keyboard.down('ArrowDown');
    await page.keyboard.up('ArrowDown');
    const scrolled = await page.evaluate(() => [window.scrollY, document.scrollingElement.scrollTop,
                                                document.getElementById('app').scrollTop]);
    assert.deepStrictEqual(scrolled, [0, 0, 0]);
    await web.press(page, 'Pause', ['Control']);
    await page.waitForFunction(() => document.body.dataset.status === '255');
    await page.evaluate(() => {
      window.seen = '';
      window.addEventListener('keydown', (e) => { window.seen += `${e.code}=${e.defaultPrevented} `; });
    });
    await web.press(page, 'ArrowDown');
    assert.strictEqual(await page.evaluate(() => window.seen), 'ArrowDown=false ');
  });

  test('the closing screen as text, a Cyrillic key ends it, Play again has the focus', async () => {
    const page = await browser.newPage();
    await page.goto(browser.url);
    await web.waitForFrames(page, 0);
    for (const key of ['Enter', 'ArrowDown', 'ArrowDown', 'Enter']) await web.typeKey(page, key);
    const expected = web.runner({ seed: 1, keys: 'Enter | Down | Down | Enter' });
    const shown = await page.evaluate(() => {
      const text = document.getElementById('text');
      const cursor = text.querySelector('.cursor');
      const range = document.createRange();
      range.setStart(text, 0);
      range.setEndBefore(cursor);
      const before = range.toString();
      const row = before.split('\n').length;
      return { text: text.textContent, canvas: getComputedStyle(document.getElementById('canvas')).display,
               cursor: (before.length - before.lastIndexOf('\n')) + ',' + row };
    });
    assert.strictEqual(shown.canvas, 'none', 'the canvas gives way to the text screen');
    const lines = expected.console.split('\n');
    assert.strictEqual(shown.text, lines.slice(0, 25).join('\n') + '\n', 'the text screen');
    assert.strictEqual(`cursor=${shown.cursor}`, lines[25], 'the cursor');
    await web.pressCharacter(page, 'й');
    await page.waitForFunction(() => document.body.dataset.status === '0');
    assert.strictEqual(await page.$eval('#ended-text', (e) => e.textContent), 'You quit. Play again?');
    const before = await web.frames(page);
    await web.press(page, 'Enter');
    await web.waitForFrames(page, before);
    assert.strictEqual(await page.$eval('#canvas', (e) => getComputedStyle(e).display), 'block');
    assert.strictEqual(await page.$eval('#ended', (e) => getComputedStyle(e).display), 'none');
  });

  test('Ctrl+Pause is Ctrl-Break', async () => {
    const page = await browser.newPage();
    await page.goto(`${browser.url}?seed=1`);
    await web.waitForFrames(page, 0);
    await web.typeKey(page, 'Enter');
    await web.press(page, 'Pause', ['Control']);
    await page.waitForFunction(() => document.body.dataset.status === '255');
    const expected = web.runner({ seed: 1, keys: 'Enter | Break' });
    assert.strictEqual(await page.$eval('#text', (e) => e.textContent),
                       expected.console.split('\n').slice(0, 25).join('\n') + '\n');
  });
});
