// Replay links (src/app/web/links.js): the query made of the module's
// answer, and the seed a link names, counted as the runner counts it.
import assert from 'node:assert';
import { test } from 'node:test';

import { linkQuery, parseSeed } from '../../../src/app/web/links.js';

test('a session\'s link: its clock readings, else the seed 0, and its keys', () => {
  assert.strictEqual(linkQuery('\nRight Space'), '?seed=0&keys=Right%20Space');
  assert.strictEqual(linkQuery('100,250\nEnter | Esc'), '?clock=100,250&keys=Enter%20%7C%20Esc');
  assert.strictEqual(linkQuery(''), '', 'no line: no link');
});

test('the seed: a whole number modulo 2^32; anything else is none', () => {
  const cases = [['0', 0], ['4294967295', 4294967295], ['4294967296', 0], ['4294967297', 1],
                 ['00012', 12], ['99999999999999999999', 99999999999999999999n % 4294967296n],
                 ['-1', null], ['', null], ['1e3', null], [' 1', null], ['1'.repeat(21), null]];
  for (const [text, want] of cases) assert.strictEqual(parseSeed(text), want === null ? null : Number(want), text);
});
