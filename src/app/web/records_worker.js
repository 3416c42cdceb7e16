// The records' worker: loads the records module (records.cpp) and answers
// each message, the kept games' texts oldest first, with their figures as
// JSON lines, or with { error } when they can't be had.
/* global importScripts, Module, FS */
let ready = null;

function load() {
  if (!ready) {
    ready = new Promise((resolve) => {
      self.Module = { onRuntimeInitialized: resolve, print: () => {}, printErr: () => {} };
      importScripts('minefield_records.js');
    });
  }
  return ready;
}

self.onmessage = async (event) => {
  try {
    await load();
    const texts = event.data;
    try { FS.mkdir('/games'); } catch (error) { /* there already */ }
    texts.forEach((text, i) => FS.writeFile(`/games/${i}.session`, text));
    const json = Module.UTF8ToString(Module._minefield_records(texts.length));
    texts.forEach((text, i) => FS.unlink(`/games/${i}.session`));
    self.postMessage({ json });
  } catch (error) {
    self.postMessage({ error: String(error) });
  }
};
