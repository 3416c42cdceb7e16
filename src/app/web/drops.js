// Files dropped on the page: pictures (.vlk) become a skin, where the game
// looks first (a dropped folder's own pictures too, as a folder of pictures
// is a skin for the window); a session file is watched, as the window's
// --watch watches it, by starting the page anew with it. Fetched at the
// first drop (page.js takes the drop and hands its items here).

import { WATCH, WATCH_CACHE, WATCH_CACHED } from './storage.js';

export const SESSION_START = 'minefield session ';
// The most the page reads of a dropped file: as the runner.
export const MOST_DROPPED_BYTES = 64 * 1024 * 1024;

export function isPicture(name) { return /\.vlk$/i.test(name); }

// The dropped files, each folder's own files among them.
export function collectFiles(dataTransfer) {
  const entries = [];
  let files = [];
  const items = dataTransfer.items || [];
  for (let i = 0; i < items.length; ++i) {
    const entry = items[i].webkitGetAsEntry ? items[i].webkitGetAsEntry() : null;
    if (entry) {
      entries.push(entry);
    } else if (items[i].kind === 'file') {
      files.push(items[i].getAsFile());
    }
  }
  if (items.length === 0) files = Array.from(dataTransfer.files || []);
  const fileOf = (entry) => new Promise((resolve) => entry.file((file) => resolve([file]), () => resolve([])));
  const folderFiles = (folder) => {
    const reader = folder.createReader();
    let found = [];
    return new Promise((resolve) => {
      (function readSome() {
        reader.readEntries((some) => {
          if (some.length === 0) {
            const own = found.filter((entry) => entry.isFile);
            Promise.all(own.map(fileOf)).then((lists) => resolve([].concat(...lists)));
            return;
          }
          found = found.concat(Array.from(some));
          readSome();
        }, () => resolve([]));
      })();
    });
  };
  return Promise.all(entries.map((entry) => (entry.isDirectory ? folderFiles(entry)
                                             : entry.isFile ? fileOf(entry) : Promise.resolve([]))))
    .then((lists) => files.filter(Boolean).concat(...lists));
}

// What the status line says of a skin taken: the pictures' names, how
// many other files were left out, and the files too large to be a session.
export function skinMessage(names, ignored, large = []) {
  let message = names.length === 0 ? 'No pictures (.vlk) among the dropped files.'
    : 'Skin: ' + names.join(', ') + ': they show from the next time the game draws them.';
  if (names.length > 0 && ignored > 0) message += ' ' + ignored + ' other file(s) left out.';
  for (const name of large) message += ' ' + name + ' is larger than 64 MB, more than a session.';
  return message;
}

// The dropped pictures written where the game looks first
// (writePicture(name, bytes)); the names taken.
export function takeSkin(files, writePicture, setStatus, large = []) {
  const pictures = files.filter((file) => isPicture(file.name) && file.name.indexOf('/') < 0);
  const ignored = files.length - pictures.length;
  return Promise.all(pictures.map((file) => file.arrayBuffer().then((data) => {
    writePicture(file.name, new Uint8Array(data));
    return file.name;
  }))).then((names) => {
    setStatus(skinMessage(names, ignored, large));
    return names;
  });
}

// A session among the dropped files is watched (watch(text)); else the
// pictures are a skin.
export function takeDropped(files, actions) {
  const others = files.filter((file) => !isPicture(file.name));
  const large = others.filter((file) => file.size > MOST_DROPPED_BYTES).map((file) => file.name);
  const sessions = others.filter((file) => file.size <= MOST_DROPPED_BYTES);
  // A file is read only as far as the start that says it is a session.
  return Promise.all(sessions.map((file) => file.slice(0, SESSION_START.length).text()))
    .then((starts) => {
      const found = sessions.find((file, i) => starts[i] === SESSION_START);
      if (found) return found.text().then(actions.watch);
      return takeSkin(files, actions.writePicture, actions.setStatus, large);
    });
}

// A dropped session is watched: the page starts anew with it (at query,
// the page's own, so that a page that puts the runner's outputs in keeps
// doing so), handed it in the tab's storage, or where that is too small (a
// few MB) in a cache of its own, up to the runner's 64 MB.
export function watchDropped(text, query, setStatus) {
  const reload = () => location.replace(location.pathname + query);
  try {
    window.sessionStorage.setItem(WATCH, text);
    reload();
    return;
  } catch (error) { /* too large for it */ }
  const refused = (why) => setStatus('The session can\'t be watched on this page (' +
                                     (text.length / 1048576).toFixed(1) + ' MB): ' + why +
                                     '; minefield --watch plays it.');
  if (!globalThis.caches) {
    refused('the browser keeps no more for the page');
    return;
  }
  caches.open(WATCH_CACHE).then((cache) => cache.put('session', new Response(text))).then(() => {
    window.sessionStorage.setItem(WATCH_CACHED, '1');
    reload();
  }, (failure) => refused(String(failure)));
}
