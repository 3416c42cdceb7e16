// The page's line of the keys beyond the keyboard's: the pointer's and the
// gamepad's. Fetched by page.js when the line is opened.
const C = globalThis.MinefieldConstants;

export function keysText() {
  return 'A click or a tap on a cell moves the cursor there, on the cursor\'s cell opens it; the right button or ' +
         'a long press plants a flag there; on a menu\'s entry it chooses it; where the game waits for a key it ' +
         'is one. Gamepad: ' + C.padControls.map(([control, does]) => control + ': ' + does).join('; ') + '.';
}
