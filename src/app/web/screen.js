// The game's screens on the page: the 640x480 frame on the canvas, in the
// box the window's rule gives it (scale.js), and the text screen as HTML in
// the picture's box. The module makes the canvas's pixels for the box
// (canvas_scaler.h): the page puts them on the canvas.
import { fitScreen } from './scale.js';

const C = globalThis.MinefieldConstants;
const WIDTH = C.screenWidth, HEIGHT = C.screenHeight, COLUMNS = C.textColumns, ROWS = C.textRows;

let stage, canvas, context, text;
// The module, once it runs: it is told the canvas's size.
let module = null;
let fit = { width: WIDTH, height: HEIGHT, up: 1, whole: true };
let showing = 'canvas';
let frames = 0;  // frames shown, for tools that wait for the game
let font = null;  // the text screen's, measured when it first shows

let app;

// The module can be told the canvas's size from now on.
export function startCanvas(ready) {
  module = ready;
  sizeModule();
}

function sizeModule() {
  if (module) module._minefield_canvas(fit.whole ? 0 : fit.width, fit.whole ? 0 : fit.height, fit.up);
}

export function startScreen(elements) {
  ({ app, stage, canvas, text } = elements);
  context = canvas.getContext('2d', { alpha: false });
  layout();
  // The stage changes with the window and with the bar's lines.
  if (window.ResizeObserver) new ResizeObserver(layout).observe(stage); else window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
}

// The on-screen keys' size, in CSS pixels: as large as leaves the picture
// the whole height of a screen that lies (the keys either side of it, their
// pads 5.6 keys and 42 pixels wide in all) or the whole width of one that
// stands (the keys below it, 3 keys and 24 pixels tall), with the panel's
// button beside or below (44); never smaller than a fingertip's 32 or larger
// than 60.
export function keySize(width, height) {
  const room = width > height ? (width - height * 4 / 3 - 44 - 42) / 5.6 : (height - width * 3 / 4 - 44 - 24) / 3;
  return Math.max(32, Math.min(60, Math.min(room, (width - 42) / 5.6)));
}

// The picture in the stage, in device pixels.
export function layout() {
  const box = app.getBoundingClientRect();
  const key = keySize(box.width, box.height);
  if (app.style.getPropertyValue('--key') !== key + 'px') app.style.setProperty('--key', key + 'px');
  const ratio = window.devicePixelRatio || 1;
  const stageWidth = Math.round(stage.clientWidth * ratio), stageHeight = Math.round(stage.clientHeight * ratio);
  fit = fitScreen(stageWidth, stageHeight, WIDTH, HEIGHT);
  // Whole multiples: the frame itself, scaled by the browser pixel for
  // pixel (image-rendering: pixelated). Else a pixel of the canvas for
  // each of the device's, so the browser adds no scaling of its own.
  canvas.width = fit.whole ? WIDTH : fit.width;
  canvas.height = fit.whole ? HEIGHT : fit.height;
  canvas.style.width = fit.width / ratio + 'px';
  canvas.style.height = fit.height / ratio + 'px';
  canvas.style.left = Math.floor((stageWidth - fit.width) / 2) / ratio + 'px';
  // Upright with the on-screen keys below, the picture stands at the top,
  // the keys within the thumb's reach under it.
  const upright = document.body.classList.contains('touch') && window.innerHeight > window.innerWidth;
  canvas.style.top = (upright ? 0 : Math.floor((stageHeight - fit.height) / 2)) / ratio + 'px';
  text.style.left = canvas.style.left;
  text.style.top = canvas.style.top;
  // A canvas given its size is black again: the module puts the frame
  // back on it, once there is one.
  sizeModule();
  if (font) layoutText();
}

// The text screen takes the picture's box: its font as wide as a column,
// its rows stretched to the box's height so that block characters join as
// on the PC's screen.
function layoutText() {
  const ratio = window.devicePixelRatio || 1;
  const width = fit.width / ratio, height = fit.height / ratio;
  const fontSize = width / COLUMNS / font.width;
  const row = fontSize * font.height;
  text.style.fontSize = fontSize + 'px';
  text.style.lineHeight = row + 'px';
  text.style.width = width + 'px';
  text.style.height = row * ROWS + 'px';
  text.style.transform = 'scaleY(' + (height / ROWS / row) + ')';
}

// The text screen's font: a character's width and its full height (a block
// character's), for a font size of 1 pixel.
function measureFont() {
  const probe = document.createElement('span');
  probe.style.font = '100px ' + getComputedStyle(text).fontFamily;
  probe.style.position = 'absolute';
  probe.style.visibility = 'hidden';
  probe.style.whiteSpace = 'pre';
  probe.textContent = '\u2588'.repeat(COLUMNS);
  document.body.appendChild(probe);
  const box = probe.getBoundingClientRect();
  document.body.removeChild(probe);
  font = box.width > 0 && box.height > 0 ? { width: box.width / COLUMNS / 100, height: box.height / 100 }
                                         : { width: 0.6, height: 1.2 };
}

function show(which) {
  document.body.dataset.frames = String(++frames);
  if (showing === which) return;
  showing = which;
  canvas.style.display = which === 'canvas' ? 'block' : 'none';
  text.style.display = which === 'text' ? 'block' : 'none';
  document.body.classList.toggle('closing', which === 'text');
}

// Rows first to last - 1 of the canvas's pixels (the module's bytes, width
// pixels a row, a row after another) are new: put on the canvas straight
// from the module's memory. A frame shown counts; one painted again on a
// canvas laid out anew does not.
export function showCanvas(rgba, width, first, last, shown) {
  if (last > first && width === canvas.width) {
    const image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width);
    context.putImageData(image, 0, 0, 0, first, width, last - first);
  }
  if (!shown) return;
  show('canvas');
  if (window.minefieldFirstFrame === undefined) {
    window.minefieldFirstFrame = performance.now();
    performance.mark('minefield-first-frame');
  }
}

export function showText(html) {
  text.innerHTML = html;
  if (!font) {
    // Measured here, not at start: a forced layout the first frame needn't
    // wait for.
    measureFont();
    layoutText();
  }
  show('text');
}
