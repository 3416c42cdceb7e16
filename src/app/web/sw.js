// The page's service worker: it keeps the page's files, all of one build,
// in a cache named by that build's version, and serves them from there, so
// the page starts with no network after the first visit. finish_site.js
// writes the version and the list of files in when the page is built.
'use strict';

const VERSION = 'BUILD_VERSION';
const FILES = BUILD_FILES;
const CACHE = `minefield-${VERSION}`;

// A new build's worker fills its own cache whole, straight from the server
// (not the browser's HTTP cache, which may hold the old build's files),
// before it takes over; a failed fetch fails the install and the old
// worker stays.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

// Only then are the older builds' caches removed.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key.startsWith('minefield-') && key !== CACHE)
      .map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

// The page's file for a request of it: the page itself for its folder
// (a replay link's query names the same page), else the file by its path;
// null for anything that isn't one of the page's files.
function pageFile(request) {
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return null;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || './';
  return FILES.includes(name) ? new URL(name, scope).href : null;
}

// The files this build's cache lacks (taken away by the browser or by
// hand), fetched again while the page is online.
async function refill(cache) {
  const missing = [];
  for (const file of FILES) {
    if (!(await cache.match(file))) missing.push(file);
  }
  await Promise.all(missing.map((file) => cache.add(new Request(file, { cache: 'reload' })).catch(() => {})));
}

// The page's own files from this build's cache, else from the network,
// kept for the next time; anything else from the network. Each visit to
// the page refills what the cache lacks.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const file = request.method === 'GET' ? pageFile(request) : null;
  if (file === null) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    if (request.mode === 'navigate') event.waitUntil(refill(cache));
    const hit = await cache.match(file);
    if (hit) return hit;
    const response = await fetch(request);
    if (response.ok) event.waitUntil(cache.put(file, response.clone()));
    return response;
  }));
});
