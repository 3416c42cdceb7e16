// The page around the game's module: it starts the screen (screen.js), the
// keys (keys.js), drops (drops.js) and the worker (offline.js), runs the
// game with what a replay link or a dropped session asks for, keeps what
// it records (storage.js) and shows how a run ended. The module
// (minefield.js, built from web_host.cpp and page_api.cpp) calls the
// functions of MinefieldPage; the page calls the module's minefield_run and
// minefield_key.
import { isPicture, startDrops } from './drops.js';
import { release, startKeys, toggleTouchKeys } from './keys.js';
import { copyLink, replayLink, watchQuery } from './links.js';
import { registerWorker } from './offline.js';
import { applyPalette, startPalette } from './palette.js';
import { padMap, startPointing, zoomToBoard } from './pointing.js';
import { showRecords } from './records.js';
import { layout, showCanvas, showText, startScreen } from './screen.js';
import { downloadText, keepGame, keptGames, lastGameText } from './storage.js';

const helpText = 'Arrows move, Space opens, Enter flags, Tab deals again, Esc goes back (or the on-screen ' +
                 'keys: Touch keys; taps, a mouse and a gamepad: Keys). Drop picture files (.vlk) for a skin, ' +
                 'or a session file to watch it.';

let statusLine, ended, endedText, output, again;
let running = false;
let session = { replayed: false };  // the run's replay link has played
let wake = null, wakeTimer = 0;
// The game under way: its start and the session's text so far.
let game = null;
let keepTimer = 0;
// The picture the game opened last: the one a run-time error is about.
let lastPicture = '';

function byId(id) { return document.getElementById(id); }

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

// A key reached the game: where the link left the game is old news once
// the player plays.
function delivered() {
  if (session.replayed) {
    session.replayed = false;
    setStatus(helpText);
  }
  resume();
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

function base64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

// The runner's outputs, for tools: its --report and --console files and
// the screen's colour numbers.
function dump(report, pixels, console) {
  const contents = { report, screen: base64(pixels), console };
  for (const id of Object.keys(contents)) {
    let pre = byId(id);
    if (!pre) {
      pre = document.createElement('pre');
      pre.id = id;
      pre.hidden = true;
      document.body.appendChild(pre);
    }
    pre.textContent = contents[id];
  }
  document.body.dataset.dumps = String(Number(document.body.dataset.dumps || 0) + 1);
}

// The link's looks are done: what it played (its seed or its clock, as the
// module read them) and how many looks.
function replayDry(bursts, what) {
  const played = bursts === 0 ? '' : ', ' + bursts + (bursts === 1 ? ' burst' : ' bursts') + ' of keys played';
  setStatus(what + played + ': the game waits for a key. ' + helpText);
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

// What the run plays, as the module read the query.
function playing(watching) {
  setStatus(watching ? 'Watching the session…' : 'Replaying the link…');
}

function standardOutput(text) { output.textContent += text; }

function offerNewGame(message) {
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
    return lastPicture ? 'The game stopped: picture ' + lastPicture + ' could not be read.'
                       : 'The game stopped: a picture could not be read.';
  }
  return status < 0 ? 'The page failed outside the game.' : 'The game stopped.';
}

function keep() {
  clearTimeout(keepTimer);
  keepTimer = 0;
  if (!game || game.text === '') return;
  keepGame(game);
  byId('download').disabled = false;
  byId('copy-link').disabled = false;
}

// noGraphics: the link asked for a screen that can't be opened.
function finished(status, noGraphics) {
  running = false;
  release();
  document.body.dataset.status = String(status);
  keep();
  setStatus('Ended.');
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
  const name = downloadText(text, new Date(game ? game.id : Date.now()));
  setStatus('The game is downloaded as ' + name + ': minefield --watch or minefield-replay --session play it.');
}

function copyGameLink() {
  const link = replayLink(lastGameText(game));
  if (link) copyLink(link, setStatus);
}

function error(message) {
  setStatus('The game can\'t be played: ' + message);
}

function watchDone() {
  setStatus('The session is over: the game is yours. ' + helpText);
}

// A dropped session is watched: the page starts anew with it.
function watchDropped(text) {
  try { window.sessionStorage.setItem('minefield-watch', text); } catch (error) { /* too large */ }
  // A page that puts the runner's outputs in keeps doing so.
  location.replace(location.pathname + watchQuery());
}

// A run: a new game (live), else what the page's query asks for (a replay
// link, read by the module as minefield-replay reads its options) or a
// dropped session to watch.
function run(live) {
  let watch = '';
  if (!live) {
    try {
      watch = window.sessionStorage.getItem('minefield-watch') || '';
      window.sessionStorage.removeItem('minefield-watch');
    } catch (error) { /* none */ }
  }
  ended.style.display = 'none';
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
  lastPicture = '';
  game = { id: Date.now(), text: '' };
  session.replayed = false;
  setStatus(helpText);
  Module.ccall('minefield_run', 'number', ['string', 'string'], [live ? '' : location.search, watch], { async: true })
    .then((status) => {
      if (status === -2) {
        running = false;
        document.body.dataset.status = 'bad-link';
        offerNewGame('This link can\'t be played.');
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
  startScreen({ stage: byId('stage'), canvas: byId('canvas'), text: byId('text') });
  startKeys({ running: () => running, delivered, fullscreen: toggleFullscreen, layout });
  startPointing({ canvas: byId('canvas'), stage: byId('stage') }, { running: () => running, delivered });
  startPalette(byId('palette'));
  byId('keys-list').textContent = 'A click or a tap on a cell moves the cursor there, on the cursor\'s cell ' +
    'opens it; the right button or a long press plants a flag there; on a menu\'s entry it chooses it; ' +
    'where the game waits for a key it is one. Gamepad: ' + padMap() + '.';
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
  button('touch-keys', toggleTouchKeys);
  button('download', downloadGame);
  button('copy-link', copyGameLink);
  button('show-records', () => {
    keep();
    byId('records').hidden = false;
    showRecords(byId('records'), setStatus);
  });
  button('close-records', () => { byId('records').hidden = true; });
  if (keptGames().length) {
    byId('download').disabled = false;
    byId('copy-link').disabled = false;
  }
  // Where the browser has no full screen (iOS Safari), the page fills the
  // window as it is.
  if (!document.documentElement.requestFullscreen) byId('fullscreen').hidden = true;
  registerWorker();
  startDrops({
    ready: () => Boolean(Module.FS),
    writePicture: (name, bytes) => Module.FS.writeFile('/skin/' + name, bytes),
    watch: watchDropped,
    setStatus,
  });
  button('fullscreen', toggleFullscreen);
  button('again', () => run(true));
}

// What the module calls.
globalThis.MinefieldPage = {
  showCanvas(rgba, first, last) {
    showCanvas(rgba, first, last);
    zoomToBoard();
  },
  showText, announce, sleep, standardOutput, replayDry, playing, dump, finished, error, sessionText, watchDone,
  openedFile(path) { if (isPicture(path)) lastPicture = path.replace(/^.*\//, ''); },
};

const Module = {
  print(line) { console.log(line); },
  printErr(line) { console.warn(line); },
  // The module or its pictures could not be loaded (a page opened as a
  // file, a server gone): say so instead of "Loading…" for ever.
  onAbort(what) { error('the game could not be loaded: ' + what); },
  onRuntimeInitialized() {
    // Which picture the game opened last, for the end's words: the module
    // opens every file through FS.open.
    const open = Module.FS.open;
    Module.FS.open = function (path) {
      const stream = open.apply(this, arguments);
      if (typeof path === 'string') MinefieldPage.openedFile(path);
      return stream;
    };
    if (!Module.ccall('minefield_prepare', 'number', [], [])) {
      error('the module\'s file system could not be set up');
      return;
    }
    applyPalette();
    run(false);
  },
};
// The module's script, which comes after this one, finds it here.
globalThis.Module = Module;

start();
// Until the game runs, a failure to load it is what the page shows.
window.addEventListener('error', (event) => {
  if (!Module.calledRun && location.protocol !== 'file:') error('the game could not be loaded: ' + event.message);
});
if (location.protocol === 'file:') {
  error('a page opened as a file may not load its module: serve the folder (make serve)');
}
