// The page around the game's module: it starts the screen (screen.js), the
// keys (keys.js), drops (drops.js, fetched at the first) and the worker
// (offline.js), runs the
// game with what a replay link or a dropped session asks for, keeps what
// it records (storage.js) and shows how a run ended. The module
// (minefield.js, built from web_host.cpp and page_api.cpp) calls the
// functions of MinefieldPage; the page calls the module's minefield_run and
// minefield_key.
import { release, startKeys, toggleTouchKeys } from './keys.js';
import { copyLink, pageQuery, replayLink, toModule, watchQuery } from './links.js';
import { registerWorker } from './offline.js';
import { applyPalette, startPalette } from './palette.js';
import { startGamepads, startPointing, zoomToBoard } from './pointing.js';
import { layout, showCanvas, showText, startCanvas, startScreen } from './screen.js';
import { WATCH, WATCH_CACHE, WATCH_CACHED, downloadText, downloadedWords, keepGame, keptGames, lastGameText } from './storage.js';

// What the keys do, in the words of the keys at hand: the keyboard's, or
// the on-screen ones on a touch screen.
const keyboardHelp = 'Arrows move, Space opens, Enter flags, Tab deals again, Esc goes back (or the on-screen ' +
                     'keys: Touch keys; taps, a mouse and a gamepad: Keys). Drop picture files (.vlk) for a skin, ' +
                     'or a session file to watch it.';
const touchHelp = 'Tap the arrows to move; Space opens, Enter flags, Tab deals again, Esc goes back.';
function helpText() { return document.body.classList.contains('touch') ? touchHelp : keyboardHelp; }

let statusLine, ended, endedText, output, again;
let running = false;
let session = { replayed: false };  // the run's replay link has played
let wake = null, wakeTimer = 0;
// The game under way: its start and the session's text so far.
let game = null;
let keepTimer = 0;
// The module's files are set up: dropped pictures can be taken.
let prepared = false;
// dump.js's dump, once fetched, and the dumps that came before it.
let dumper = null;
const dumpsWaiting = [];
// The page's first screen is shown (or the game can't start): what waits
// for it may start.
let firstShown;
const firstScreen = new Promise((resolve) => { firstShown = resolve; });

function byId(id) { return document.getElementById(id); }

// A module of the page that nothing needs before the game plays, fetched
// the first time it is wanted (a file of its own beside page.js).
function later(name) { return import(new URL(name, import.meta.url).href); }

function setStatus(message) { statusLine.textContent = message; }

// Asyncify's sleep: the game waits until a key is delivered or, for a
// poll, the time is up.
function sleep(wakeUp, timeout) {
  wake = wakeUp;
  if (timeout >= 0) wakeTimer = setTimeout(resume, timeout);
}

function resume() {
  if (wake === null) return;
  const wakeUp = wake;
  wake = null;
  clearTimeout(wakeTimer);
  wakeUp();
}

// The panel (the end's words, the buttons, the help, the kept games) is
// shown at the start and at the end of a game, and folds away once a key
// reaches the game; the one button beside the picture shows or hides it
// at any time, and what it chose stays until it is pressed again.
let panelChosen = false;

function showPanel(shown, chosen = false) {
  panelChosen = chosen && shown;
  document.body.classList.toggle('panel', shown);
  byId('more').setAttribute('aria-expanded', String(shown));
  if (shown) listKeptGames();
}

// The panel comes once the first screen is painted, not before: the page's
// first layout, which its scripts wait for, and the first frame's are then
// the picture's box alone. A page still loading after a moment shows it
// anyway, to say so. A key that reached the game before either keeps it
// folded.
let panelStarted = false;

function startPanel() {
  if (panelStarted) return;
  panelStarted = true;
  showPanel(true);
}

// A key reached the game: where the link left the game is old news once
// the player plays.
function delivered() {
  panelStarted = true;
  if (session.replayed) {
    session.replayed = false;
    setStatus(helpText());
  }
  if (!panelChosen && document.body.classList.contains('panel')) showPanel(false);
  resume();
}

// The kept games, newest first, each with its download and its replay
// link (once the module can make one): kept.js, fetched when there is a
// game to list.
function listKeptGames() {
  const list = byId('kept-list');
  const ids = keptGames().reverse();
  byId('kept').querySelector('summary').textContent = `Kept games (${ids.length})`;
  if (!ids.length) {
    list.textContent = '';
    return;
  }
  later('kept.js').then(({ listGames }) => listGames(list, ids, setStatus, (text) => (prepared ? replayLink(text) : '')),
                        (failure) => setStatus('The kept games could not be listed: ' + failure));
}

// The picture and the on-screen keys go full screen together.
function toggleFullscreen() {
  const app = byId('app');
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (app.requestFullscreen) {
    app.requestFullscreen().catch(() => setStatus('Full screen is not allowed here.'));
  }
}

// The link's looks are done: what it played (its seed or its clock, as the
// module read them) and how many looks.
function replayDry(bursts, what) {
  const played = bursts === 0 ? '' : ', ' + bursts + (bursts === 1 ? ' burst' : ' bursts') + ' of keys played';
  setStatus(what + played + ': the game waits for a key. ' + helpText());
  session.replayed = true;
}

// A line of what the screen shows now, for a screen reader: the live
// region keeps the last few.
const SAID = 12;
function announce(line) {
  const reader = byId('reader');
  const said = document.createElement('p');
  said.textContent = line;
  reader.appendChild(said);
  while (reader.childElementCount > SAID) reader.firstElementChild.remove();
  document.body.dataset.said = String(Number(document.body.dataset.said || 0) + 1);
}

// The board's end in words beside the picture, and to the screen reader;
// empty at the next deal.
function endWords(text) {
  byId('board-end').textContent = text;
  if (text) announce(text);
}

// What the run plays, as the module read the query.
function playing(watching) {
  setStatus(watching ? 'Watching the session…' : 'Replaying the link…');
}

function standardOutput(text) { output.textContent += text; }

// The offer is in the panel, shown with it (a link refused before any
// screen showed).
function offerNewGame(message) {
  panelStarted = true;
  showPanel(true);
  endedText.textContent = message;
  ended.style.display = 'block';
  again.focus();
}

// The end in a player's words; the status itself is in the dump.
function endInWords(status, noGraphics) {
  if (status === 0) return 'You quit. Play again?';
  if (status === 255) return 'You stopped the game with Ctrl+Break. Play again?';
  if (status === 1 && noGraphics) return 'The game stopped: the screen could not be opened.';
  if (/Runtime error/.test(output.textContent)) {
    // The picture the game opened last (it opens only pictures): the one a
    // run-time error is about.
    const opened = prepared ? Module.UTF8ToString(Module._minefield_opened_file()) : '';
    return opened ? 'The game stopped: picture ' + opened.replace(/^.*\//, '') + ' could not be read.'
                  : 'The game stopped: a picture could not be read.';
  }
  return status < 0 ? 'The page failed outside the game.' : 'The game stopped.';
}

function keep() {
  clearTimeout(keepTimer);
  keepTimer = 0;
  if (!game || game.text === '') return;
  if (!keepGame(game)) {
    // Said once a game: the game itself goes on, and can still be
    // downloaded or linked while the page is open.
    if (!game.unkept) setStatus('This game can\'t be kept: the browser\'s storage is full or refused.');
    game.unkept = true;
  }
  byId('download').disabled = false;
  byId('copy-link').disabled = false;
}

// noGraphics: the link asked for a screen that can't be opened.
function finished(status, noGraphics) {
  running = false;
  firstShown();
  release();
  document.body.dataset.status = String(status);
  document.body.classList.add('ended');
  setStatus('Ended.');
  keep();
  offerNewGame(endInWords(status, noGraphics));
}

function sessionText(part) {
  if (!game) return;
  game.text += part;
  byId('download').disabled = false;
  byId('copy-link').disabled = false;
  if (!keepTimer) keepTimer = setTimeout(keep, 1000);
}

function downloadGame() {
  keep();
  const text = lastGameText(game);
  if (!text) return;
  setStatus(downloadedWords(downloadText(text, new Date(game ? game.id : Date.now()))));
}

function copyGameLink() {
  const link = replayLink(lastGameText(game), true);
  if (link) copyLink(link, setStatus);
}

function error(message) {
  setStatus('The game can\'t be played: ' + message);
  firstShown();
}

function watchDone() {
  setStatus('The session is over: the game is yours. ' + helpText());
}

// A dropped picture handed to the module, which serves it to the game in
// place of its own.
function writePicture(name, bytes) {
  const Module = globalThis.Module;
  const text = toModule(name);
  const data = Module._malloc(bytes.length || 1);
  Module.HEAPU8.set(bytes, data);
  Module._minefield_skin_file(text.where, text.length, data, bytes.length);
  Module._free(data);
  Module._free(text.where);
}

// A drop's items as collectFiles reads them, taken while its event lasts:
// a DataTransfer's items are gone once the event is over, and drops.js
// comes later.
function heldDrop(dataTransfer) {
  const items = Array.from(dataTransfer.items || [], (item) => {
    const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    const file = item.kind === 'file' ? item.getAsFile() : null;
    return { kind: item.kind, webkitGetAsEntry: () => entry, getAsFile: () => file };
  });
  return { items, files: Array.from(dataTransfer.files || []) };
}

// The page takes drops once the module can take pictures: actions are
// writePicture(name, bytes), watch(text) and setStatus(message).
function takeDrops(actions) {
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (!prepared) return;
    const held = heldDrop(event.dataTransfer);
    later('drops.js').then(({ collectFiles, takeDropped }) => collectFiles(held).then((files) => takeDropped(files, actions)))
      .catch((error) => actions.setStatus('The dropped files could not be read: ' + error));
  });
}

// The session dropped before this start, if any ('' when none).
async function droppedSession() {
  let text = '', cached = false;
  try {
    text = window.sessionStorage.getItem(WATCH) || '';
    cached = window.sessionStorage.getItem(WATCH_CACHED) === '1';
    window.sessionStorage.removeItem(WATCH);
    window.sessionStorage.removeItem(WATCH_CACHED);
  } catch (error) { /* none */ }
  if (cached && globalThis.caches) {
    try {
      const found = await (await caches.open(WATCH_CACHE)).match('session');
      if (found) text = await found.text();
    } finally {
      await caches.delete(WATCH_CACHE);
    }
  }
  return text;
}

// A run: a new game (live), else what the page's query asks for (a replay
// link, read by the module as minefield-replay reads its options) or a
// dropped session to watch.
function run(live, watch = '') {
  ended.style.display = 'none';
  endWords('');
  document.body.classList.remove('ended');
  output.textContent = '';
  delete document.body.dataset.status;
  // The outputs belong to the session that put them there.
  for (const id of ['report', 'screen', 'console']) {
    const pre = byId(id);
    if (pre) pre.remove();
  }
  delete document.body.dataset.dumps;
  delete document.body.dataset.replayLink;
  running = true;
  game = { id: Date.now(), text: '' };
  session.replayed = false;
  setStatus(helpText());
  if (live) showPanel(false);
  // The session in the module's memory, not on its stack: it may be large.
  const watched = toModule(watch);
  Module.ccall('minefield_run', 'number', ['string', 'number'], [live ? '' : pageQuery(location), watched.where],
               { async: true })
    .then((status) => {
      Module._free(watched.where);
      if (status === -2) {
        running = false;
        document.body.dataset.status = 'bad-link';
        offerNewGame(watch ? 'This session can\'t be watched.' : 'This link can\'t be played.');
      }
    }, (failure) => {
      running = false;
      setStatus('The game stopped: ' + failure);
      document.body.dataset.status = 'failed';
    });
}

function start() {
  statusLine = byId('status');
  ended = byId('ended');
  endedText = byId('ended-text');
  output = byId('output');
  again = byId('again');
  startScreen({ app: byId('app'), stage: byId('stage'), canvas: byId('canvas'), text: byId('text') });
  startKeys({ running: () => running, delivered, fullscreen: toggleFullscreen, layout });
  startPointing({ canvas: byId('canvas'), stage: byId('stage') }, { running: () => running, delivered });
  startPalette(byId('palette'));
  // The line of keys beyond the keyboard's, from help.js when it is opened.
  byId('keys').addEventListener('toggle', () => {
    later('help.js').then(({ keysText }) => { byId('keys-list').textContent = keysText(); });
  }, { once: true });
  window.addEventListener('pagehide', keep);
  document.addEventListener('visibilitychange', keep);
  // The page's own buttons give the focus back: a key typed next goes to
  // the game, not to the button.
  const button = (id, action) => {
    byId(id).addEventListener('click', (event) => {
      event.currentTarget.blur();
      action();
    });
  };
  button('more', () => showPanel(!document.body.classList.contains('panel'), true));
  button('touch-keys', toggleTouchKeys);
  button('download', downloadGame);
  button('copy-link', copyGameLink);
  // The records' view is a module of its own, fetched when it is opened.
  button('show-records', () => {
    keep();
    byId('records').hidden = false;
    later('records.js').then(({ showRecords }) => showRecords(byId('records'), setStatus),
                             (failure) => setStatus('The records could not be shown: ' + failure));
  });
  button('close-records', () => { byId('records').hidden = true; });
  if (keptGames().length) {
    byId('download').disabled = false;
    byId('copy-link').disabled = false;
  }
  // Where the browser has no full screen (iOS Safari), the page fills the
  // window as it is.
  if (!document.documentElement.requestFullscreen) byId('fullscreen').hidden = true;
  registerWorker(firstScreen);
  // After the paint of the first screen: a callback before the next frame
  // hands on to a task after it.
  firstScreen.then(() => requestAnimationFrame(() => setTimeout(() => {
    startPanel();
    startGamepads();
  })));
  setTimeout(startPanel, 500);
  // A session is watched by drops.js, there by then.
  takeDrops({
    writePicture,
    watch: (text) => later('drops.js').then(({ watchDropped }) => watchDropped(text, watchQuery(), setStatus)),
    setStatus,
  });
  button('fullscreen', toggleFullscreen);
  button('again', () => run(true));
}

// What the module calls.
globalThis.MinefieldPage = {
  showCanvas(rgba, width, first, last, shown) {
    showCanvas(rgba, width, first, last, shown);
    if (shown) {
      zoomToBoard();
      firstShown();
    }
  },
  showText(html) {
    showText(html);
    firstShown();
  },
  // The runner's outputs, for tools (dump.js, fetched at the first): each
  // at once from then on; the first kept (its screen copied while the
  // module's memory holds it) until the module is there.
  dump(report, pixels, console) {
    if (dumper) {
      dumper(report, pixels, console);
      return;
    }
    dumpsWaiting.push([report, pixels.slice(), console]);
    if (dumpsWaiting.length > 1) return;
    later('dump.js').then(({ dump }) => {
      dumper = dump;
      for (const args of dumpsWaiting.splice(0)) dump(...args);
    });
  },
  announce, endWords, sleep, standardOutput, replayDry, playing, finished, error, sessionText, watchDone,
};

const Module = {
  print(line) { console.log(line); },
  printErr(line) { console.warn(line); },
  // The module or its pictures could not be loaded (a page opened as a
  // file, a server gone): say so instead of "Loading…" for ever; or, once
  // it runs, it failed (a C++ exception, which nothing on the page catches).
  onAbort(what) { error((prepared ? 'the module failed: ' : 'the game could not be loaded: ') + what); },
  // The module compiled while the page came (index.html), else now; where
  // it could not be compiled as it streamed (a server that names it
  // otherwise than application/wasm), from its whole bytes.
  instantiateWasm(imports, done) {
    const streamed = globalThis.minefieldCompiled ||
      (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetch('minefield.wasm')) : Promise.reject());
    const compiled = streamed
      .catch(() => fetch('minefield.wasm').then((response) => {
        if (!response.ok) throw new Error('minefield.wasm: ' + response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }).then((bytes) => WebAssembly.compile(bytes)));
    compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
      .catch((failure) => error('the game could not be loaded: ' + failure));
    return {};
  },
  onRuntimeInitialized() {
    performance.mark('minefield-module-ready');
    if (!Module._minefield_prepare()) {
      error('the module\'s files could not be set up');
      return;
    }
    prepared = true;
    startCanvas(Module);
    applyPalette();
    // The kept games' replay links can be made now, once the first screen
    // is up.
    firstScreen.then(() => { if (document.body.classList.contains('panel')) listKeptGames(); });
    droppedSession().then((watch) => run(false, watch), () => run(false));
  },
};
// The module's script, which comes after this one, finds it here.
globalThis.Module = Module;

start();
// Until the game runs, a failure to load it is what the page shows: an
// error, or a fetch of the module that failed with no one to hear it.
window.addEventListener('error', (event) => {
  if (!prepared && location.protocol !== 'file:') error('the game could not be loaded: ' + event.message);
});
window.addEventListener('unhandledrejection', (event) => {
  if (!prepared && location.protocol !== 'file:') error('the game could not be loaded: ' + event.reason);
});
if (location.protocol === 'file:') {
  error('a page opened as a file may not load its module: serve the folder (make serve)');
}
