// Taps, clicks and gamepads on the page, and the board zoomed on a small
// screen: each press goes to the module's shared translation
// (minefield_pointer, minefield_pad), which turns it into the game's own
// keys as a player would type them, paced as the game reads them.
const C = globalThis.MinefieldConstants;
const WIDTH = C.screenWidth, HEIGHT = C.screenHeight;
// A press held this long on a touch screen plants a flag.
export const LONG_PRESS = 500;
// A finger that moves this far (CSS pixels) is no tap.
const SLOP = 12;
// Cells at least this large (CSS pixels) can be hit: below it a board is
// zoomed to, with the row of the end's message above it.
const CELL_TARGET = 24;

let hooks = null, canvas = null, stage = null;
let press = null;
let zoom = 1;
// The board is zoomed to only for a player who plays by touch: the
// keyboard's and the mouse's see the whole picture.
let touched = false;

function Module() { return globalThis.Module; }

// The screen's point (0..639, 0..479) under a point of the page, the
// canvas's scale and the zoom both undone; outside the picture (or with the
// text screen showing, where any press is a key) a point no cell or entry
// holds.
function screenPoint(clientX, clientY) {
  const box = canvas.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0) return { x: 0, y: 0 };
  const x = Math.floor((clientX - box.left) * WIDTH / box.width);
  const y = Math.floor((clientY - box.top) * HEIGHT / box.height);
  return x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT ? { x, y } : { x: 0, y: 0 };
}

function point(at, button) {
  if (!hooks.running() || !at) return;
  if (Module()._minefield_pointer(at.x, at.y, button)) hooks.delivered();
}

// A mouse presses at once, the right button flagging; a finger or a pen
// taps when it lifts where it came down, and flags when held.
function onPointerDown(event) {
  if (event.pointerType === 'mouse') {
    if (event.button === 0 || event.button === 2) point(screenPoint(event.clientX, event.clientY), event.button === 2 ? 1 : 0);
    return;
  }
  event.preventDefault();
  cancelPress();
  if (!touched) {
    touched = true;
    zoomToBoard();
  }
  const at = screenPoint(event.clientX, event.clientY);
  press = { id: event.pointerId, x: event.clientX, y: event.clientY, at };
  press.timer = setTimeout(() => {
    if (!press) return;
    point(press.at, 1);
    press.long = true;
  }, LONG_PRESS);
}

function onPointerMove(event) {
  if (press && event.pointerId === press.id && Math.hypot(event.clientX - press.x, event.clientY - press.y) > SLOP) {
    cancelPress();
  }
}

function onPointerUp(event) {
  if (!press || event.pointerId !== press.id) return;
  const { at, long } = press;
  cancelPress();
  if (!long) point(at, 0);
}

function cancelPress() {
  if (press) clearTimeout(press.timer);
  press = null;
}

// The board fills the stage where its cells would be smaller than a
// finger, once the player has touched the stage: the picture is scaled
// about the board, centred, and about the message row above it too (from
// row 26) once the game's end writes there; elsewhere it stands as the
// window's rule has it.
export function zoomToBoard() {
  // The module's memory is there only while it runs: nothing to zoom to
  // before, nor once the run has ended and the page lays itself out anew.
  if (!canvas || !Module() || !Module()._minefield_marks || !Module().HEAPU8) return;
  const m = new Int32Array(Module().HEAPU8.buffer, Module()._minefield_marks(), 9);
  const [screen, , cols, rows, left, top, , , message] = m;
  const width = parseFloat(canvas.style.width) || canvas.clientWidth;
  const k = width / WIDTH;  // CSS pixels a screen pixel
  let next = 1, shiftX = 0, shiftY = 0;
  if (touched && screen === 2 && 20 * k < CELL_TARGET) {
    // The board alone while it is played; with the end's message above it
    // once that shows.
    const x0 = left - 2, x1 = left + 20 * cols + 2, y0 = message ? 26 : top - 1, y1 = top + 20 * rows + 23;
    next = Math.max(1, Math.min(stage.clientWidth / ((x1 - x0) * k), stage.clientHeight / ((y1 - y0) * k)));
    const canvasLeft = parseFloat(canvas.style.left) || 0, canvasTop = parseFloat(canvas.style.top) || 0;
    shiftX = stage.clientWidth / 2 - canvasLeft - next * k * (x0 + x1) / 2;
    shiftY = stage.clientHeight / 2 - canvasTop - next * k * (y0 + y1) / 2;
  }
  if (next === zoom && next === 1) return;
  zoom = next;
  canvas.style.transformOrigin = '0 0';
  canvas.style.transform = next === 1 ? '' : `translate(${shiftX}px, ${shiftY}px) scale(${next})`;
  document.body.dataset.zoom = next.toFixed(2);
}

let padTimer = 0;

function pads() {
  try { return Array.from(navigator.getGamepads ? navigator.getGamepads() : []).filter((pad) => pad); } catch (error) {
    return [];
  }
}

// Once a gamepad is there, gamepad.js (fetched then) reads it until none is.
function watchPads() {
  if (padTimer || !pads().length) return;
  padTimer = -1;
  import(new URL('gamepad.js', import.meta.url).href).then(({ readPads }) => {
    padTimer = setInterval(() => {
      if (!readPads(pads(), hooks, Module())) {
        clearInterval(padTimer);
        padTimer = 0;
      }
    }, 16);
  }, () => { padTimer = 0; });
}


// hooks: running() (a game takes keys), delivered() (keys reached it).
export function startPointing(elements, pageHooks) {
  ({ canvas, stage } = elements);
  hooks = pageHooks;
  // The stage: the text screen shows in it too.
  stage.addEventListener('pointerdown', onPointerDown);
  stage.addEventListener('pointermove', onPointerMove);
  stage.addEventListener('pointerup', onPointerUp);
  stage.addEventListener('pointercancel', cancelPress);
  stage.addEventListener('contextmenu', (event) => event.preventDefault());
  stage.style.touchAction = 'none';
  window.addEventListener('resize', zoomToBoard);
}

// Gamepads are watched once the first screen is shown: the browser's first
// listener for them starts its gamepad service (milliseconds), which the
// first frame needn't wait for. A pad plugged in before is found by looking.
export function startGamepads() {
  window.addEventListener('gamepadconnected', watchPads);
  setInterval(watchPads, 1000);
  watchPads();
}
