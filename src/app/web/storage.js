// What the page keeps in the browser: its settings and the games played
// here, each session's text under a key of its own and the list of them.

// The browser's storage, which may be missing or refuse (a private
// window, a full storage): null when nothing is read, false when nothing
// was kept.
export function storedItem(name) {
  try { return globalThis.localStorage.getItem(name); } catch (error) { return null; }
}

export function storeItem(name, value) {
  try {
    if (value === null) globalThis.localStorage.removeItem(name); else globalThis.localStorage.setItem(name, value);
    return true;
  } catch (error) { return false; }
}

// The games kept: the list under `minefield-games`, the ids the newest last;
// each game's text under `minefield-game-ID`; at most `limit` of them.
export const KEPT = 100;
const LIST = 'minefield-games', GAME = 'minefield-game-';

export function keptGames() {
  try { return JSON.parse(storedItem(LIST) || '[]'); } catch (error) { return []; }
}

// A game ({ id, text }) kept, the list written after it: beyond `limit`
// the oldest go, and a full storage loses the oldest games first.
export function keepGame(game, limit = KEPT) {
  if (!game || game.text === '') return;
  const list = keptGames();
  if (list.indexOf(game.id) < 0) list.push(game.id);
  while (list.length > limit) storeItem(GAME + list.shift(), null);
  while (!storeItem(GAME + game.id, game.text) && list.length > 1) storeItem(GAME + list.shift(), null);
  storeItem(LIST, JSON.stringify(list));
}

export function keptText(id) { return storedItem(GAME + id) || ''; }

// The text of the game under way if it has any, else the newest kept.
export function lastGameText(game) {
  if (game && game.text) return game.text;
  const list = keptGames();
  return list.length ? keptText(list[list.length - 1]) : '';
}

function twoDigits(n) { return (n < 10 ? '0' : '') + n; }

// A downloaded game's file name, by its start in local time.
export function downloadName(when) {
  return 'minefield-' + when.getFullYear() + twoDigits(when.getMonth() + 1) + twoDigits(when.getDate()) + '-' +
         twoDigits(when.getHours()) + twoDigits(when.getMinutes()) + twoDigits(when.getSeconds()) + '.session';
}

// A session's text handed to the browser as a file; its name.
export function downloadText(text, when) {
  const name = downloadName(when);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  return name;
}
