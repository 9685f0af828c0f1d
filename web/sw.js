// The game's files kept for playing without the network: cached together
// under this release's version when the page is first opened, served from the
// cache from then on, and the caches of earlier releases deleted once this one
// takes over. packaging/release-web fills in the version.
'use strict';
const CACHE = 'orvane3d-@ORVANE_VERSION@';
const FILES = ['./', 'index.html', 'controls.js', 'orvane3d.js', 'orvane3d.wasm',
               'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('orvane3d-') && name !== CACHE)
      .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((cached) => cached ?? fetch(event.request)));
});
