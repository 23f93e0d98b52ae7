// The offline worker: keeps one whole build of the game in the browser, so that after
// the first visit the game starts with no network.
//
// The build writes BUILD (its name) and FILES (every file the game needs, with the
// SHA-256 of its content) above this code (web/worker.py). A new build is a new worker:
// it fetches the whole set into a cache of its own, checking every file against FILES,
// and takes over only once every page of the old one has closed; then the old cache is
// deleted. A page is served by one worker from one cache from its start to its end, so
// its page, scripts, game and pictures always belong to the same build. Anything not in
// FILES (the automation scripts, say) goes to the network as if there were no worker.
// FILES has both picture sets; the page registers the worker with the one it uses
// (sw.js?pictures=2x or 1x), and only that set is kept: a picture of the other one is
// not the device's and goes to the network too.
'use strict';

const PREFIX = 'twinday-';
const CACHE = `${PREFIX}${BUILD}`;
const AT_ONCE = 8;  // files fetched together while installing
const base = new URL('./', self.location).pathname;
const SHARP = new URL(self.location).searchParams.get('pictures') === '2x';
const has = (name) => Object.prototype.hasOwnProperty.call(FILES, name);

// Is this file of FILES one of the set this worker keeps? In the 2x set a picture drawn
// at twice its size replaces the plain one.
function kept(name) {
  if (name.startsWith('assets/2x/')) return SHARP;
  return !(SHARP && name.startsWith('assets/') && has(`assets/2x/${name.slice('assets/'.length)}`));
}

async function sha256(bytes) {
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of this build: the browser's HTTP cache may answer if it holds the same bytes;
// otherwise the server, asked past that cache. Bytes that are not this build's (a server
// half way through an update) fail the install, and the build in use stays.
async function fetchChecked(name) {
  for (const mode of ['default', 'reload']) {
    const response = await fetch(name, { cache: mode });
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    const bytes = await response.arrayBuffer();
    if (await sha256(bytes) === FILES[name]) {
      return new Response(bytes, { headers: { 'Content-Type': response.headers.get('Content-Type') || '' } });
    }
  }
  throw new Error(`${name} on the server is not the file of build ${BUILD}`);
}

async function install() {
  await caches.delete(CACHE);  // what an install that failed may have left
  const cache = await caches.open(CACHE);
  const names = Object.keys(FILES).filter(kept);
  let next = 0;
  async function fetcher() {
    while (next < names.length) {
      const name = names[next++];
      try {
        await cache.put(name, await fetchChecked(name));
      } catch (e) {
        next = names.length;  // the others stop after the file they are fetching
        throw e;
      }
    }
  }
  const failed = (await Promise.allSettled(Array.from({ length: AT_ONCE }, fetcher)))
    .find((r) => r.status === 'rejected');
  if (failed) {
    await caches.delete(CACHE);
    console.warn(`twinday: build ${BUILD} not kept for offline play: ${failed.reason}`);
    throw failed.reason;
  }
}

async function removeOldBuilds() {
  for (const name of await caches.keys()) {
    if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
  }
}

async function fromCache(name, request) {
  const hit = await (await caches.open(CACHE)).match(name);
  if (hit) return hit;
  // The browser dropped the cache (storage pressure): the network, if there is one.
  console.warn(`twinday: ${name} is not in the offline copy of build ${BUILD}`);
  return fetch(request);
}

self.addEventListener('install', (event) => event.waitUntil(install()));
self.addEventListener('activate', (event) => event.waitUntil(removeOldBuilds()));
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin || !url.pathname.startsWith(base)) return;
  let name;
  try {
    name = decodeURIComponent(url.pathname.slice(base.length)) || 'index.html';
  } catch (e) {
    return;  // not a name of ours
  }
  if (has(name) && kept(name)) event.respondWith(fromCache(name, event.request));
});
