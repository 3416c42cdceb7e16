// The service worker (sw.js) registered once the page has loaded and shown
// its first screen (nothing before it waits for the worker's start), so the
// page plays offline after a first visit; a page opened as a file has none.
export function registerWorker(shown) {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  const loaded = document.readyState === 'complete' ? Promise.resolve()
    : new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
  Promise.all([loaded, shown]).then(() => {
    navigator.serviceWorker.register('sw.js').catch(() => { /* the page works online */ });
  });
}
