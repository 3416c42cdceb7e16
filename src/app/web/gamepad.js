// The gamepads read, in the standard mapping: a button's press once, the
// held direction for the module's repeat. Fetched by pointing.js once a
// gamepad is there.
const PAD = globalThis.MinefieldConstants.padActions;
// A and B, Y, the right shoulder; the d-pad.
const BUTTONS = [[0, PAD.open], [1, PAD.back], [3, PAD.dealAgain], [5, PAD.flag]];
const DPAD = [[12, PAD.up], [13, PAD.down], [14, PAD.left], [15, PAD.right]];
// A stick counts as held past this.
const STICK = 0.5;
const before = new Map();

function pressed(button) { return Boolean(button && (button.pressed || button.value > 0.5)); }

// One reading of the pads found; false when there are none (the reading
// stops). hooks: running() (a game takes keys), delivered() (keys reached
// it); module: the game's.
export function readPads(found, hooks, module) {
  if (!found.length) return false;
  let held = -1, delivered = 0;
  for (const pad of found) {
    const was = before.get(pad.index) || [];
    const now = pad.buttons.map(pressed);
    before.set(pad.index, now);
    if (!hooks.running()) continue;
    for (const [index, action] of BUTTONS) {
      if (now[index] && !was[index]) delivered |= module._minefield_pad(action);
    }
    for (const [index, action] of DPAD) if (held < 0 && now[index]) held = action;
    if (held < 0 && pad.axes.length >= 2) {
      const [x, y] = pad.axes;
      if (Math.max(Math.abs(x), Math.abs(y)) >= STICK) {
        held = Math.abs(x) >= Math.abs(y) ? (x < 0 ? PAD.left : PAD.right) : (y < 0 ? PAD.up : PAD.down);
      }
    }
  }
  if (hooks.running()) delivered |= module._minefield_pad_held(held, performance.now());
  if (delivered) hooks.delivered();
  return true;
}
