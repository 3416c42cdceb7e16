// The palette setting: the sixteen colours the canvas and the text screen
// show, from the table the module shares (constants.js), remembered in the
// browser. The game's colour numbers, and what a session records, stay.
import { storedItem, storeItem } from './storage.js';

const C = globalThis.MinefieldConstants;
const KEY = 'minefield-palette';

let select = null, style = null;

function paletteIndex(name) {
  const index = C.palettes.findIndex((palette) => palette.name === name);
  return index < 0 ? 0 : index;
}

// The text screen's classes in the palette's colours (colours.css has the
// VGA's).
function textColours(palette) {
  let css = '';
  for (let i = 0; i < 16; ++i) css += `.f${i} { color: ${palette.colours[i]} }\n`;
  for (let i = 0; i < 8; ++i) css += `.b${i} { background: ${palette.colours[i]} }\n`;
  return css;
}

function apply(index) {
  const palette = C.palettes[index];
  style.textContent = index === 0 ? '' : textColours(palette);
  document.body.dataset.palette = palette.name;
  const Module = globalThis.Module;
  if (Module && Module._minefield_palette) Module._minefield_palette(index);
}

// The module is ready: the remembered palette goes to the canvas.
export function applyPalette() { apply(select.selectedIndex); }

export function startPalette(element) {
  select = element;
  style = document.createElement('style');
  document.head.appendChild(style);
  for (const palette of C.palettes) {
    const option = document.createElement('option');
    option.value = palette.name;
    option.textContent = palette.name;
    option.title = palette.what;
    select.appendChild(option);
  }
  select.selectedIndex = paletteIndex(storedItem(KEY));
  select.addEventListener('change', () => {
    storeItem(KEY, C.palettes[select.selectedIndex].name);
    apply(select.selectedIndex);
    select.blur();
  });
  apply(select.selectedIndex);
}
