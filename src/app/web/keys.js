// The keys: the keyboard's key events and the on-screen keys, each press
// handed to the module's key table (minefield_key), which answers whether
// it reached the game, whether the browser may keep it, and whether it
// asks for the full screen.
import { storedItem, storeItem } from './storage.js';

const C = globalThis.MinefieldConstants;
// minefield_key's answer, as page_api.cpp gives it.
export const KEY_DELIVERED = C.keyDelivered, KEY_TAKEN = C.keyTaken, KEY_FULLSCREEN = C.keyFullscreen;
// A held on-screen key repeats as a held key does.
const REPEAT_DELAY = 500, REPEAT_EVERY = 33;

let hooks = null;
// The on-screen keys: shown on a touch screen until a key is typed on a
// keyboard; the Touch keys button decides instead once it is used, and is
// remembered.
let touchScreen = false, typedKey = false, touchChoice = null;
let held = null;

// The key event's modifiers as the module's key table reads them.
export function modifiers(event) {
  return (event.ctrlKey ? C.domCtrl : 0) | (event.altKey ? C.domAlt : 0) | (event.shiftKey ? C.domShift : 0) |
         (event.metaKey ? C.domMeta : 0) | (event.getModifierState('NumLock') ? C.domNumLock : 0) |
         (event.repeat ? C.domRepeat : 0) | (event.getModifierState('AltGraph') ? C.domAltGraph : 0);
}

// One key press, typed or tapped, through the module's key table; its
// answer's bits.
export function sendKey(code, key, mods) {
  const Module = globalThis.Module;
  // Straight to the exports: ccall, while the program sleeps, would answer
  // with a promise and take over the run's own.
  Module.stringToUTF8(code, Module._minefield_key_text(0), 64);
  Module.stringToUTF8(key, Module._minefield_key_text(1), 64);
  const answer = Module._minefield_key(mods);
  // Counted, as the frames are, for tools that follow the game.
  document.body.dataset.keys = String(Number(document.body.dataset.keys || 0) + 1);
  if (answer & KEY_FULLSCREEN) hooks.fullscreen();
  if (answer & KEY_DELIVERED) hooks.delivered();
  return answer;
}

// The browser keeps every key the game didn't take (its own commands, keys
// while no game runs); a taken key's default (a scroll, a button's click,
// focus moving on) is stopped.
function onKeyDown(event) {
  if (!typedKey) {
    typedKey = true;
    showTouchKeys();
  }
  if (!hooks.running() || event.isComposing) return;
  if (sendKey(event.code || '', event.key || '', modifiers(event)) & KEY_TAKEN) event.preventDefault();
}

function showTouchKeys() {
  const shown = touchChoice !== null ? touchChoice === 'on' : touchScreen && !typedKey;
  if (document.body.classList.contains('touch') !== shown) {
    document.body.classList.toggle('touch', shown);
    hooks.layout();
  }
  const toggle = document.getElementById('touch-keys');
  toggle.setAttribute('aria-pressed', String(shown));
  toggle.textContent = shown ? 'Touch keys: on' : 'Touch keys: off';
}

// The Touch keys button: the on-screen keys shown or hidden from now on.
export function toggleTouchKeys() {
  touchChoice = document.body.classList.contains('touch') ? 'off' : 'on';
  storeItem('minefield-touch-keys', touchChoice);
  showTouchKeys();
}

// A held on-screen key is let go.
export function release() {
  if (!held) return;
  clearTimeout(held.timer);
  held.button.classList.remove('down');
  held = null;
}

function pressTouchKey(event) {
  const button = event.currentTarget;
  // No focus moved, no click or text selection, no zoom.
  event.preventDefault();
  release();
  if (hooks.running()) sendKey(button.dataset.code, button.dataset.key, 0);
  button.classList.add('down');
  held = { button, pointer: event.pointerId };
  const repeat = () => {
    if (hooks.running() && held && held.button === button) sendKey(button.dataset.code, button.dataset.key, C.domRepeat);
    if (held && held.button === button) held.timer = setTimeout(repeat, REPEAT_EVERY);
  };
  held.timer = setTimeout(repeat, REPEAT_DELAY);
}

// hooks: running() (a game takes keys), delivered() (a key reached it),
// fullscreen() (it asked for the full screen), layout() (the on-screen keys
// came or went).
export function startKeys(pageHooks) {
  hooks = pageHooks;
  touchScreen = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  touchChoice = storedItem('minefield-touch-keys');
  showTouchKeys();
  window.addEventListener('keydown', onKeyDown, true);
  for (const button of document.querySelectorAll('.key')) {
    button.addEventListener('pointerdown', pressTouchKey);
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    // No click after a finger lifts: the key acted as it came down, and a
    // key that ends the game brings the panel under the finger, whose Play
    // again the click would press.
    button.addEventListener('touchend', (event) => event.preventDefault());
  }
  window.addEventListener('blur', release);
}
