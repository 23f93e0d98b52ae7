// The game kept in the browser: installable from its manifest, starting with the network
// gone after a first visit, and a newer build replacing the kept one whole. In Debian's
// Chromium with a profile of its own (installing is refused in an incognito window):
//  - installable: Chromium reads the manifest without an error and finds nothing that
//    stops an install; every icon it names, and the apple-touch icon, is a PNG of the
//    size it says;
//  - offline: after the first visit the worker is active with every file of the build in
//    its cache, byte for byte; with the browser offline a reload draws the main menu,
//    with no error and no game file asked of the server;
//  - a new build (the first with a changed page script, asset index and asset, and the
//    worker the build step writes for it): the new worker fetches the whole new set into
//    a cache of its own while the open page goes on getting the old build's files only;
//    once that page has closed, a new one gets only the new build's files, the cache
//    holds the new build whole and the old cache is gone; offline, the new build starts.
//
//   node offline.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when every check passed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { inNewBrowser, root, serve, withinSeconds, withProfile } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- Builds ------------------------------------------------------------------------
// What a build's worker says of it: its id and every file with its SHA-256.
function buildIn(dir) {
  const code = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const id = /^const BUILD = "([0-9a-f]+)";$/m.exec(code);
  const files = /^const FILES = (\{.*\});$/m.exec(code);
  assert.ok(id && files, `${dir}/sw.js names its build and files`);
  const all = JSON.parse(files[1]);
  // What a page at ratio 1 keeps: the plain pictures (the 2x set is a finer screen's).
  const kept = Object.fromEntries(Object.entries(all).filter(([name]) => !name.startsWith('assets/2x/')));
  assert.ok(Object.keys(kept).length < Object.keys(all).length, `${dir}/sw.js names the 2x pictures too`);
  return { id: id[1], cache: `twinday-${id[1]}`, files: all, kept };
}

function copyBuild(from, to) {
  for (const name of [...Object.keys(buildIn(from).files), 'sw.js']) {
    fs.mkdirSync(path.dirname(path.join(to, name)), { recursive: true });
    fs.copyFileSync(path.join(from, name), path.join(to, name));
  }
}

// The same game again with three files changed and its worker written by the build step.
const CHANGED = ['page.js', 'assets.json', 'assets/Star.plist'];
function laterBuild(from, to) {
  copyBuild(from, to);
  fs.appendFileSync(path.join(to, 'page.js'), '\n// a later build\n');
  const index = JSON.parse(fs.readFileSync(path.join(to, 'assets.json'), 'utf8'));
  fs.writeFileSync(path.join(to, 'assets.json'), JSON.stringify(index));
  fs.appendFileSync(path.join(to, CHANGED[2]), '\n');
  execFileSync('python3', [path.join(root, 'web/worker.py'), path.join(root, 'web/sw.js'), to]);
  return buildIn(to);
}

function pngSize(file) {
  const b = fs.readFileSync(file);
  assert.equal(b.subarray(1, 4).toString('latin1'), 'PNG', `${file} is a PNG`);
  return `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}`;
}

// ---- In the page -------------------------------------------------------------------
// The worker's state and the caches of the page's origin.
async function workerState() {
  const r = await navigator.serviceWorker.getRegistration();
  return { active: r && r.active ? r.active.state : null, waiting: !!(r && r.waiting),
    controlled: !!navigator.serviceWorker.controller, caches: (await caches.keys()).sort() };
}

// The SHA-256 of each file, by name: of every file in the cache `cache`, or, with no
// cache named, of each of `names` as the page gets it (through its worker).
async function hashes(page, cache, names = []) {
  return page.evaluate(async ([cacheName, list]) => {
    const sha256 = async (response) => {
      const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', await response.arrayBuffer()));
      return Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join('');
    };
    const out = {};
    if (cacheName) {
      const c = await caches.open(cacheName);
      for (const request of await c.keys()) {
        out[decodeURIComponent(new URL(request.url).pathname.slice(1))] = await sha256(await c.match(request));
      }
    } else {
      await Promise.all(list.map(async (name) => { out[name] = await sha256(await fetch(name)); }));
    }
    return out;
  }, [cache, names]);
}

async function until(what, seconds, probe) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`waited ${seconds} s for ${what}`);
    await sleep(100);
  }
}

// A page of the context with its errors kept.
async function openPage(context) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  return { page, problems };
}

async function menuDrawn(page) {
  await withinSeconds(60, page.waitForFunction(() => TwinDayPage.figures.firstMenuFrameMs !== undefined &&
      TwinDayPage.trace().some((e) => e.kind === 'scene' && e.name === 'MainMenu'), null, { timeout: 60000, polling: 100 }));
  return page.evaluate(() => TwinDayPage.figures.firstMenuFrameMs);
}

// With the browser offline: a reload starts the game from the worker alone.
async function startOffline(context, page, problems, build, asked) {
  await context.setOffline(true);
  const before = asked.length;
  problems.length = 0;
  await page.reload();
  const ms = await menuDrawn(page);
  assert.equal((await page.evaluate(workerState)).controlled, true, 'the page is served by the worker');
  assert.deepEqual(problems, [], 'no errors starting offline');
  const fromServer = asked.slice(before).filter((name) => name in build.kept);
  assert.deepEqual(fromServer, [], 'no game file asked of the server while offline');
  await context.setOffline(false);
  return ms;
}

// ---- The checks --------------------------------------------------------------------
async function installable(context, base, site) {
  const { page } = await openPage(context);
  await page.goto(`${base}/`);
  const cdp = await context.newCDPSession(page);
  const got = await cdp.send('Page.getAppManifest');
  assert.deepEqual(got.errors, [], 'the manifest parses');
  const manifest = JSON.parse(got.data);
  assert.equal(manifest.name, 'Twin Day');
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display), `display ${manifest.display}`);
  assert.equal(manifest.orientation, 'landscape');
  for (const key of ['background_color', 'theme_color']) assert.match(manifest[key], /^#[0-9a-f]{6}$/, key);
  const icons = manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose}`).sort();
  assert.deepEqual(icons, ['192x192 any', '192x192 maskable', '512x512 any', '512x512 maskable']);
  for (const icon of manifest.icons) assert.equal(pngSize(path.join(site, icon.src)), icon.sizes, icon.src);
  const apple = await page.evaluate(() => {
    const link = document.querySelector('link[rel="apple-touch-icon"]');
    return link && new URL(link.href).pathname.slice(1);
  });
  assert.equal(pngSize(path.join(site, apple)), '180x180', 'the apple-touch icon');
  await until('the worker to be active', 60, async () => (await page.evaluate(workerState)).active === 'activated');
  const refused = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
  assert.deepEqual(refused, [], 'nothing stops an install');
  await page.close();
}

async function offlineAndUpdate(context, base, site, first, later) {
  const asked = site.asked;
  // The first visit: the game from the network, then the whole build into the cache.
  const { page, problems } = await openPage(context);
  await page.goto(`${base}/?trace=1`);
  await menuDrawn(page);
  await until('the worker to be active with the build in its cache', 60, async () => {
    const s = await page.evaluate(workerState);
    return s.active === 'activated' && s.caches.includes(first.cache);
  });
  assert.deepEqual((await page.evaluate(workerState)).caches, [first.cache]);
  assert.deepEqual(await hashes(page, first.cache), first.kept, 'the cache holds the build, byte for byte');
  const offlineMs = await startOffline(context, page, problems, first, asked);

  // A newer build on the server: the look for a newer worker (the browser makes one at
  // each start) finds it, and the new worker installs beside the old one.
  copyBuild(later.dir, site.dir);
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await until('the new worker to be installed', 60, async () => (await page.evaluate(workerState)).waiting);
  assert.deepEqual((await page.evaluate(workerState)).caches, [first.cache, later.cache].sort());
  assert.deepEqual(await hashes(page, later.cache), later.kept, 'the new cache holds the new build whole');
  assert.deepEqual(await hashes(page, null, Object.keys(first.kept)), first.kept,
    'the open page still gets the old build only');

  // Its last page closed, the old build goes; a new page has the new build only.
  await page.close();
  const next = await openPage(context);
  await until('the new worker to take over', 30, async () => {
    for (const worker of context.serviceWorkers()) {
      const [build, state] = await worker.evaluate(() => [BUILD, self.serviceWorker.state]).catch(() => []);
      if (build === later.id && state === 'activated') return true;
    }
    return false;
  });
  await next.page.goto(`${base}/?trace=1`);
  await menuDrawn(next.page);
  assert.deepEqual((await next.page.evaluate(workerState)).caches, [later.cache], 'the old cache is gone');
  assert.deepEqual(await hashes(next.page, later.cache), later.kept, 'the cache holds the new build only');
  assert.deepEqual(await hashes(next.page, null, Object.keys(later.kept)), later.kept,
    'the page gets the new build only');
  const laterOfflineMs = await startOffline(context, next.page, next.problems, later, asked);
  await next.page.close();
  return { offlineMs, laterOfflineMs };
}

// ---- The run -----------------------------------------------------------------------
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'twinday-offline-test-'));
const site = { dir: path.join(work, 'site') };
const first = buildIn(webDir);
const later = { ...laterBuild(webDir, path.join(work, 'later')), dir: path.join(work, 'later') };
for (const name of CHANGED) assert.notEqual(later.files[name], first.files[name], `${name} changed`);
assert.notEqual(later.id, first.id, 'the later build has an id of its own');
const { server, base } = await serve(site.dir);
site.asked = [];  // the path of every request the server had
server.on('request', (req) => site.asked.push(decodeURIComponent(new URL(req.url, base).pathname.slice(1))));
const profile = (run) => withProfile(run, { viewport: { width: 1024, height: 768 }, hasTouch: true });
const CHECKS = [
  ['installable', (context) => installable(context, base, site.dir)],
  ['offline, then a new build', (context) => offlineAndUpdate(context, base, site, first, later)],
];
let failed = false;
try {
  for (const [name, check] of CHECKS) {
    try {
      const started = Date.now();
      const result = await inNewBrowser(name, (context) => {
        fs.rmSync(site.dir, { recursive: true, force: true });  // each try starts from the first build
        copyBuild(webDir, site.dir);
        return check(context);
      }, 3, profile);
      const figures = result ? `; first menu frame offline ${result.offlineMs} ms, after the update ` +
          `${result.laterOfflineMs} ms after opening the page` : '';
      console.log(`ok ${name}: ${((Date.now() - started) / 1000).toFixed(1)} s${figures}`);
    } catch (e) {
      failed = true;
      console.log(`FAILED ${name}: ${e.stack || e}`);
    }
  }
  console.log(`build ${first.id}: ${Object.keys(first.kept).length} files kept for offline play`);
} finally {
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
