// Replay links: the page's link of a game (the session's clock readings
// and keys, as the module turns a session into them), and the seed a link
// names.

// Bytes into the module's memory, NUL-ended, for a call that takes them
// with their length; the caller frees them.
export function toModule(text) {
  const Module = globalThis.Module;
  const bytes = new TextEncoder().encode(text);
  const where = Module._malloc(bytes.length + 1);
  Module.HEAPU8.set(bytes, where);
  Module.HEAPU8[where + bytes.length] = 0;
  return { where, length: bytes.length };
}

// The link's query from minefield_session_link's answer: the clock
// readings (none: the seed 0) on the first line, the keys after it; empty
// when the answer is no link.
export function linkQuery(answer) {
  const cut = answer.indexOf('\n');
  if (cut < 0) return '';
  return '?' + (answer.slice(0, cut) ? 'clock=' + answer.slice(0, cut) + '&' : 'seed=0&') +
         'keys=' + encodeURIComponent(answer.slice(cut + 1));
}

// A session's text as a replay link of this page ('' when it makes none).
export function replayLink(text) {
  const Module = globalThis.Module;
  const bytes = toModule(text);
  const answer = Module.UTF8ToString(Module._minefield_session_link(bytes.where, bytes.length));
  Module._free(bytes.where);
  const query = linkQuery(answer);
  return query ? location.origin + location.pathname + query : '';
}

// The link put on the clipboard, or shown where the clipboard is refused.
export function copyLink(link, setStatus) {
  document.body.dataset.replayLink = link;
  const told = () => setStatus('The replay link is copied: it plays this game to where it stands now.');
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(link).then(told, () => setStatus('The replay link: ' + link));
  } else {
    setStatus('The replay link: ' + link);
  }
}

// The replay link's seed: a whole number, counted modulo 2^32 like the
// runner's --seed; null when it is none.
export function parseSeed(text) {
  if (!/^[0-9]{1,20}$/.test(text)) return null;
  return Number(BigInt(text) % 4294967296n);
}
