// Keeps the game's files, so that the page loads and plays offline. The
// build names its files and gives them a version (platform/web/finish_site.py
// fills both in); a new build is a new version, whose files replace the old
// ones when it takes over.
'use strict';
const kVersion = '@VERSION@';
const kFiles = @FILES@;
const kCache = 'lanes-' + kVersion;

self.addEventListener('install', (event) => {
  // Past the browser's own cache: a new version must not keep an old file.
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('lanes-') && k !== kCache)
                                    .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The game's files from the cache (the page itself for any address of it,
// test parameters and all); everything else from the network.
self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  const lookup = req.mode === 'navigate' ? 'index.html' : req;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(lookup, { ignoreSearch: req.mode === 'navigate' }))
    .then((hit) => hit || fetch(req)));
});
