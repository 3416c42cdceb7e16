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

// The games kept: each game's text under `minefield-game-ID`, its ID the
// moment it started (ms since 1970), so what is stored is the list, oldest
// first; at most `limit` of them. (An index of them once stood under
// `minefield-games`: it is no longer read, and taken away, so junk there
// or an index cut short hides no game.)
export const KEPT = 100;
const OLD_INDEX = 'minefield-games', GAME = 'minefield-game-';

export function keptGames() {
  const ids = [];
  try {
    const storage = globalThis.localStorage;
    for (let i = 0; i < storage.length; ++i) {
      const found = /^minefield-game-([0-9]{1,16})$/.exec(storage.key(i) || '');
      if (found) ids.push(Number(found[1]));
    }
  } catch (error) { /* no storage: nothing kept */ }
  return ids.sort((a, b) => a - b);
}

// A game ({ id, text }) kept: beyond `limit` the oldest go, and a full
// storage loses the oldest games first. False when it could not be kept
// even alone.
export function keepGame(game, limit = KEPT) {
  if (!game || game.text === '') return true;
  if (storedItem(OLD_INDEX) !== null) storeItem(OLD_INDEX, null);
  const others = keptGames().filter((id) => id !== game.id);
  while (others.length > limit - 1) storeItem(GAME + others.shift(), null);
  while (!storeItem(GAME + game.id, game.text)) {
    if (others.length === 0) return false;
    storeItem(GAME + others.shift(), null);
  }
  return true;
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

// What the status line says of a game downloaded under that name.
export function downloadedWords(name) {
  return 'The game is downloaded as ' + name + ': minefield --watch or minefield-replay --session play it.';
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

// A dropped session on its way to the next start (drops.js writes it,
// page.js reads it): in the tab's storage, or where that is too small in
// a cache of its own, marked in the tab's storage.
export const WATCH = 'minefield-watch', WATCH_CACHED = 'minefield-watch-cached', WATCH_CACHE = 'dropped-session';
