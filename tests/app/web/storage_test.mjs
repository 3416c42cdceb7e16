// The games the page keeps (src/app/web/storage.js), in a storage that
// holds only so many characters, as a browser's does.
import assert from 'node:assert';
import { beforeEach, test } from 'node:test';

import { downloadName, keepGame, keptGames, keptText, lastGameText } from '../../../src/app/web/storage.js';

class SmallStorage {
  constructor(room) { this.room = room; this.items = new Map(); }
  used(except) {
    let total = 0;
    for (const [name, value] of this.items) if (name !== except) total += name.length + value.length;
    return total;
  }
  getItem(name) { return this.items.has(name) ? this.items.get(name) : null; }
  setItem(name, value) {
    if (this.used(name) + name.length + value.length > this.room) throw new Error('QuotaExceededError');
    this.items.set(name, String(value));
  }
  removeItem(name) { this.items.delete(name); }
}

beforeEach(() => { globalThis.localStorage = new SmallStorage(10000); });

test('games are listed as kept, the oldest going beyond the limit', () => {
  for (const id of [1, 2, 3]) keepGame({ id, text: `game ${id}` }, 2);
  assert.deepStrictEqual(keptGames(), [2, 3]);
  assert.strictEqual(keptText(1), '', 'the oldest game is gone, not only unlisted');
  assert.strictEqual(keptText(3), 'game 3');
  // Kept again as it goes on: one entry, its newest text.
  keepGame({ id: 3, text: 'game 3, later' }, 2);
  assert.deepStrictEqual(keptGames(), [2, 3]);
  assert.strictEqual(keptText(3), 'game 3, later');
  // A game with nothing recorded is not kept.
  keepGame({ id: 4, text: '' }, 2);
  assert.deepStrictEqual(keptGames(), [2, 3]);
});

test('a full storage loses the oldest games first, never the new one', () => {
  globalThis.localStorage = new SmallStorage(2500);
  keepGame({ id: 1, text: 'a'.repeat(1000) });
  keepGame({ id: 2, text: 'b'.repeat(1000) });
  keepGame({ id: 3, text: 'c'.repeat(1000) });
  assert.deepStrictEqual(keptGames(), [2, 3]);
  assert.strictEqual(keptText(1), '');
  assert.strictEqual(keptText(3).length, 1000);
});

test('the last game: the one under way once it has a text, else the newest kept', () => {
  keepGame({ id: 1, text: 'first' });
  keepGame({ id: 2, text: 'second' });
  assert.strictEqual(lastGameText({ id: 3, text: '' }), 'second');
  assert.strictEqual(lastGameText({ id: 3, text: 'third' }), 'third');
  assert.strictEqual(lastGameText(null), 'second');
});

test('a downloaded game is named by its start, in local time', () => {
  assert.strictEqual(downloadName(new Date(2027, 0, 3, 9, 5, 7)), 'minefield-20270103-090507.session');
  assert.strictEqual(downloadName(new Date(2026, 11, 31, 23, 59, 58)), 'minefield-20261231-235958.session');
});
