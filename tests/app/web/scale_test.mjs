// The page's scaling rule (src/app/web/scale.js) on figures worked out by
// hand: where the picture goes in a box. Its pixels are the module's
// (tests/hosts/web/canvas_scaler_test.cpp).
import assert from 'node:assert';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { fitScreen } from '../../../src/app/web/scale.js';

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

// The boxes of the rule's reference pixels (tests/support/sharp_bilinear.json,
// which the window's scaler and the module's are held to) are smooth ones
// at the table's whole multiple.
test('the reference boxes are smooth, at the table\'s multiple', () => {
  const table = JSON.parse(readFileSync(new URL('../../support/sharp_bilinear.json', import.meta.url)));
  assert.ok(table.cases.length > 0);
  for (const c of table.cases) {
    assert.deepStrictEqual(fitScreen(c.width, c.height, 640, 480), { width: c.width, height: c.height, up: c.up, whole: false },
                           `${c.width}x${c.height}`);
  }
});
