// Replay links: the page's link of a game (its query made by the module of
// the session's clock readings and keys). The module reads a link's query
// too, as minefield-replay reads its options: none of it is read here.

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

// A link's query as the page was opened with it: after the `?`, or, for a
// link too long for some servers to take, after the `#` (which the browser
// never sends), with its `?`.
export function pageQuery(where) {
  return where.search || (where.hash.length > 1 ? '?' + where.hash.slice(1) : '');
}

// The longest link put in the `?`: servers refuse a request line or headers
// from 8 or 16 KB on; a longer one goes in the `#`.
export const MOST_QUERY_LINK = 8000;

// A link of the page at `base` (origin and path) with that query.
export function linkWith(base, query) {
  if (!query) return '';
  return base.length + query.length <= MOST_QUERY_LINK ? base + query : base + '#' + query.slice(1);
}

// A session's text as a replay link of this page ('' when it makes none).
// The module makes the query; for the game under way (underWay), with
// nographics=1 when its run had no screen.
export function replayLink(text, underWay = false) {
  const Module = globalThis.Module;
  const bytes = toModule(text);
  const query = Module.UTF8ToString(Module._minefield_session_link(bytes.where, bytes.length, underWay ? 1 : 0));
  Module._free(bytes.where);
  return linkWith(location.origin + location.pathname, query);
}

// What a page that goes on to watch a dropped session keeps of its query
// (the runner's outputs, '?dump=1'), as the module reads it. A plain export,
// as every call made while the game may sleep: ccall would answer with a
// promise then.
export function watchQuery() {
  const Module = globalThis.Module;
  const bytes = toModule(pageQuery(location));
  const kept = Module.UTF8ToString(Module._minefield_watch_query(bytes.where, bytes.length));
  Module._free(bytes.where);
  return kept;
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
