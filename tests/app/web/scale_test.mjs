// The page's scaling rule (src/app/web/scale.js) on figures worked out by
// hand: where the picture goes in a box, and the sharp bilinear pixels.
import assert from 'node:assert';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { blend, fitScreen, scalePicture } from '../../../src/app/web/scale.js';

const BLACK = 0xFF000000, WHITE = 0xFFFFFFFF;

test('the picture in a box: whole multiples where they fill it, else sharp bilinear', () => {
  const cases = [
    // box, what it gets
    [[640, 480], { width: 640, height: 480, up: 1, whole: true }],
    [[1290, 960], { width: 1280, height: 960, up: 2, whole: true }],
    // 600 rows: more than 1x, less than 2x: 2x blocks scaled down to 800x600.
    [[800, 600], { width: 800, height: 600, up: 2, whole: false }],
    [[1920, 1080], { width: 1440, height: 1080, up: 3, whole: false }],
    // A wide box: its height decides; a tall one: its width, the height
    // 390 * 3/4 = 292 rows, the width back from them 292 * 4/3 = 389.
    [[1000, 480], { width: 640, height: 480, up: 1, whole: true }],
    [[390, 844], { width: 389, height: 292, up: 1, whole: false }],
    // Smaller than the screen: scaled down, never cropped.
    [[320, 240], { width: 320, height: 240, up: 1, whole: false }],
  ];
  for (const [[width, height], want] of cases) {
    assert.deepStrictEqual(fitScreen(width, height, 640, 480), want, `${width}x${height}`);
  }
});

test('sharp bilinear: whole blocks first, so only the pixel across an edge is mixed', () => {
  // Two pixels, black and white, to five: made 2x (four blocks), sampled
  // at 0.8 blocks a pixel.
  const row = Uint32Array.of(BLACK, WHITE);
  assert.deepStrictEqual(Array.from(scalePicture(row, 2, 1, 5, 1, 2)),
                         [BLACK, BLACK, 0xFF7F7F7F, WHITE, WHITE]);
  // Plain bilinear (no whole multiple) smears the edge over three.
  assert.deepStrictEqual(Array.from(scalePicture(row, 2, 1, 5, 1, 1)),
                         [BLACK, 0xFF191919, 0xFF7F7F7F, 0xFFE5E5E5, WHITE]);
  // And down the rows as across.
  const column = Uint32Array.of(WHITE, BLACK);
  assert.deepStrictEqual(Array.from(scalePicture(column, 1, 2, 1, 5, 2)),
                         [WHITE, WHITE, 0xFF7F7F7F, BLACK, BLACK]);
});

test('blending mixes each channel on its own, the fraction dropped', () => {
  // Red and blue (the canvas's bytes R, G, B, A), half and a quarter:
  // 255 * 128 / 256 = 127.5, 255 * 192 / 256 = 191.25, 255 * 64 / 256 = 63.75.
  assert.strictEqual(blend(0xFF0000FF, 0xFFFF0000, 128), 0xFF7F007F);
  assert.strictEqual(blend(0xFF0000FF, 0xFFFF0000, 64), 0xFF3F00BF);
  assert.strictEqual(blend(0xFF102030, 0xFF102030, 200), 0xFF102030);
});

// The rule's reference pixels, the same table the window's scaler is held to
// (tests/support/sharp_bilinear.json, written by sharp_bilinear.py).
test('the page scales to the rule\'s reference pixels, as the window does', () => {
  const table = JSON.parse(readFileSync(new URL('../../support/sharp_bilinear.json', import.meta.url)));
  const { width, height, column_step: columnStep, row_step: rowStep } = table.screen;
  // The canvas's bytes R, G, B, A: 0xAABBGGRR.
  const colours = table.palette.map((hex) => {
    const rgb = parseInt(hex, 16);
    return ((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16) | 0xFF000000) >>> 0;
  });
  const frame = new Uint32Array(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) frame[y * width + x] = colours[(Math.floor(x / columnStep) + 2 * Math.floor(y / rowStep)) % 16];
  }
  assert.ok(table.cases.length > 0);
  for (const c of table.cases) {
    const fit = fitScreen(c.width, c.height, width, height);
    assert.deepStrictEqual(fit, { width: c.width, height: c.height, up: c.up, whole: false }, `${c.width}x${c.height}`);
    const pixels = scalePicture(frame, width, height, c.width, c.height, fit.up);
    const wrong = [];
    for (const [x, y, hex] of c.pixels) {
      const v = pixels[y * c.width + x];
      const got = ((v & 0xFF) << 16 | (v & 0xFF00) | ((v >> 16) & 0xFF)).toString(16).padStart(6, '0');
      if (got !== hex) wrong.push(`${x},${y}: ${got}, the rule gives ${hex}`);
    }
    assert.deepStrictEqual(wrong.slice(0, 5), [], `${c.width}x${c.height}: ${wrong.length} pixels differ`);
  }
});
