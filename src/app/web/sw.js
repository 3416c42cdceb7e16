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

// The page's own files from this build's cache (a replay link's query
// names the same page); anything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
