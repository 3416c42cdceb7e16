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
  get length() { return this.items.size; }
  key(i) { return [...this.items.keys()][i] ?? null; }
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

test('a full storage loses the oldest games first, never the new one; one too large for it is told', () => {
  globalThis.localStorage = new SmallStorage(2500);
  assert.strictEqual(keepGame({ id: 1, text: 'a'.repeat(1000) }), true);
  keepGame({ id: 2, text: 'b'.repeat(1000) });
  assert.strictEqual(keepGame({ id: 3, text: 'c'.repeat(1000) }), true);
  assert.deepStrictEqual(keptGames(), [2, 3]);
  assert.strictEqual(keptText(1), '');
  assert.strictEqual(keptText(3).length, 1000);
  assert.strictEqual(keepGame({ id: 4, text: 'd'.repeat(3000) }), false, 'larger than the whole storage');
  assert.deepStrictEqual(keptGames(), [], 'the others made room in vain');
});

test('the list is what is stored: junk or a cut index where the list once stood hides nothing', () => {
  for (const junk of ['null', '5', '"abc"', '{"a":1}', '[1,2', '[99]']) {
    globalThis.localStorage = new SmallStorage(10000);
    localStorage.setItem('minefield-games', junk);
    localStorage.setItem('minefield-game-1', 'one');
    localStorage.setItem('minefield-game-2', 'two');
    localStorage.setItem('minefield-game-x', 'not a game');
    localStorage.setItem('minefield-touch-keys', 'on');
    assert.deepStrictEqual(keptGames(), [1, 2], junk);
    keepGame({ id: 3, text: 'three' }, 2);
    assert.deepStrictEqual(keptGames(), [2, 3], junk);
    assert.strictEqual(keptText(1), '', `${junk}: pruned as any other`);
    assert.strictEqual(localStorage.getItem('minefield-games'), null, `${junk}: taken away`);
    assert.strictEqual(localStorage.getItem('minefield-touch-keys'), 'on');
  }
});

test('games are listed by when they started, not by when they were stored', () => {
  keepGame({ id: 1700000000300, text: 'later' });
  keepGame({ id: 1700000000100, text: 'earlier' });
  keepGame({ id: 1700000000200, text: 'between' });
  assert.deepStrictEqual(keptGames(), [1700000000100, 1700000000200, 1700000000300]);
  assert.strictEqual(lastGameText(null), 'later');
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
