// SPDX-License-Identifier: MIT
// Keeps the page and the package for offline use. Requests go to the
// network first, so that a rebuilt page or package is seen at once; the
// cache answers when the network cannot.
const CACHE = 'xbmflt-web-2';
const FILES = [
  './',
  'index.html',
  'app.js',
  'bitmap.js',
  'png.js',
  'inflate.js',
  'style.css',
  'vendor/xbmflt/index.js',
  'vendor/xbmflt/xbmflt.wasm',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request).then((response) => {
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
      }
      return response;
    }, () => caches.match(request, { ignoreSearch: true }).then((cached) => cached || Response.error())),
  );
});
