// Dropped files (src/app/web/drops.js): a session among them is watched,
// else their pictures are a skin and the status line says what was taken.
import assert from 'node:assert';
import { test } from 'node:test';

import { takeDropped } from '../../../src/app/web/drops.js';

function file(name, text, size = text.length) {
  return {
    name, size, text: async () => text, arrayBuffer: async () => new TextEncoder().encode(text).buffer,
    slice: (start, end) => file(name, text.slice(start, end)),
  };
}

async function drop(files) {
  const seen = { pictures: [], watched: null, status: null };
  await takeDropped(files, {
    writePicture: (name, bytes) => seen.pictures.push([name, bytes.length]),
    watch: (text) => { seen.watched = text; },
    setStatus: (message) => { seen.status = message; },
  });
  return seen;
}

test('a session among the files is watched, up to the runner\'s 64 MB, and no skin is taken', async () => {
  const session = 'minefield session format 2.0\nstarted 2027-01-03 10:00:00\n';
  for (const size of [session.length, 64 << 20]) {
    const seen = await drop([file('menu.vlk', 'BM..'), file('game.session', session, size)]);
    assert.strictEqual(seen.watched, session, `${size} bytes`);
    assert.deepStrictEqual(seen.pictures, []);
  }
});

test('pictures are a skin; the status names them and counts what was left out', async () => {
  const cases = [
    [[file('menu.vlk', 'BM1'), file('PANEL.VLK', 'BM22')], [['menu.vlk', 3], ['PANEL.VLK', 4]],
     'Skin: menu.vlk, PANEL.VLK: they show from the next time the game draws them.'],
    [[file('menu.vlk', 'BM1'), file('notes.txt', 'hello')], [['menu.vlk', 3]],
     'Skin: menu.vlk: they show from the next time the game draws them. 1 other file(s) left out.'],
    [[file('notes.txt', 'hello')], [], 'No pictures (.vlk) among the dropped files.'],
    // Too large for a session, whatever it starts with: said, and not read.
    [[file('big.session', 'minefield session format 2.0\n', 100 << 20)], [],
     'No pictures (.vlk) among the dropped files. big.session is larger than 64 MB, more than a session.'],
    [[file('menu.vlk', 'BM1'), file('big.session', 'minefield session ', (64 << 20) + 1)], [['menu.vlk', 3]],
     'Skin: menu.vlk: they show from the next time the game draws them. 1 other file(s) left out. ' +
     'big.session is larger than 64 MB, more than a session.'],
  ];
  for (const [files, pictures, status] of cases) {
    const seen = await drop(files);
    assert.deepStrictEqual(seen.pictures, pictures);
    assert.strictEqual(seen.status, status);
    assert.strictEqual(seen.watched, null);
  }
});
