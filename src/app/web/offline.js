// The service worker (sw.js) registered once the page has loaded, so the
// page plays offline after a first visit; a page opened as a file has none.
export function registerWorker() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => { /* the page works online */ });
  });
}
