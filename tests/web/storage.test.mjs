// The browser's storage of the game's folder (/twinday/ in IndexedDB), in Debian's
// Chromium:
//   1. full, then space again: a sound-off written while the storage refuses every
//      write is logged and the page says its files
//      are not kept, and so does the grown-ups' corner for a picture the game kept
//      itself; once there is room the page tries again by itself, and a reload finds
//      the sound off and the picture; a storage that never opens is said and the game
//      starts on its defaults;
//   2. two tabs: tab B, open since before tab A switched the sound off and kept a
//      picture, keeps a picture of its own and deletes one: a new tab then finds A's
//      sound-off, A's picture, B's picture, and B's deletion;
//   3. a script that cannot be played (not on the server, a name that is not a plain
//      file name) is said on the page in place of the loading ring;
//   4. the album reads each picture as this and older pages kept it.
//
//   node storage.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
import assert from 'node:assert/strict';
import path from 'node:path';
import { root, testInNewBrowser } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const POLL = { polling: 100, timeout: 30000 };
const SOUND_OFF = 'wait 1\ntap @BT_Sound_On_1_1-ipad.png\nwait 0.5\n';

async function open(context, url) {
  const page = await context.newPage();
  page.logged = [];
  page.on('console', (m) => page.logged.push(m.text()));
  page.on('pageerror', (e) => page.logged.push(`page error: ${e}`));
  page.on('dialog', (d) => {
    page.logged.push(`dialog: ${d.message()}`);
    d.dismiss();
  });
  await page.goto(url);
  await page.waitForFunction(() => TwinDayPage.state.scene === 'MainMenu' && TwinDayPage.storage.state !== 'opening',
    null, POLL);
  return page;
}
// Waits for a good copy to the storage that started after `since` (the page's clock).
const keptSince = (page, since) => page.waitForFunction((t) => TwinDayPage.storage.state === 'kept' &&
    TwinDayPage.storage.keptAt > t, since, POLL);
const now = (page) => page.evaluate(() => performance.now());
const scriptDone = (page) => page.waitForFunction(() => TwinDayPage.wanted().kind === 'finished', null, POLL);
const read = (page, file) => page.evaluate((f) => {
  try {
    return new TextDecoder().decode(FS.readFile(f));
  } catch (e) {
    return null;
  }
}, file);
// A picture in the game's own folder, as the game keeps one no host confirmed.
const keepCopy = (page, name, text) => page.evaluate(([n, t]) => {
  try { FS.mkdir('/twinday/photos'); } catch (e) { /* there already */ }
  FS.writeFile(`/twinday/photos/${n}`, t);
  TwinDayPage.keepStorage();
}, [name, text]);

// ---- 1. Full, then space again -------------------------------------------------------
// A full storage, as Chromium refuses a write past the quota: the write's transaction
// aborts. (Chromium 156 ignores a quota set through the DevTools protocol.) A page
// opened with #full starts full; window.twindayFull = false gives it room.
const FULL = `(() => {
  window.twindayFull = location.hash === '#full';
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    const request = put.apply(this, args);
    if (this.name === 'FILE_DATA' && window.twindayFull) this.transaction.abort();
    return request;
  };
})();`;

async function fullThenSpace(browser, base) {
  const context = await browser.newContext();
  await context.addInitScript(FULL);
  const page = await open(context, `${base}/?trace=1`);
  await page.goto(`${base}/?script=sound-off.script&trace=1#full`);
  await scriptDone(page);
  await page.waitForFunction(() => TwinDayPage.storage.failures >= 2, null, POLL);  // tried again, later
  const settings = await read(page, '/twinday/settings.xml');
  await keepCopy(page, 'kept-while-full.png', 'picture');
  assert.deepEqual((await page.evaluate(() => TwinDayHost.gameCopies())).map((c) => c.unkept), [true],
    'the corner says the picture is not kept');
  assert.ok(page.logged.some((l) => /cannot keep the game's files in the browser .*trying again/.test(l)),
    'the refusal is logged');

  await page.evaluate(() => { window.twindayFull = false; });
  await page.waitForFunction(() => TwinDayPage.storage.state === 'kept', null, { ...POLL, timeout: 70000 });
  assert.deepEqual((await page.evaluate(() => TwinDayHost.gameCopies())).map((c) => c.unkept), [false]);
  const failures = page.logged.filter((l) => /cannot keep/.test(l)).length;

  const again = await open(context, `${base}/?trace=1`);
  assert.equal(await read(again, '/twinday/settings.xml'), settings, 'the sound-off kept after a reload');
  assert.equal(await read(again, '/twinday/photos/kept-while-full.png'), 'picture');
  assert.deepEqual(page.logged.concat(again.logged).filter((l) => /dialog|page error/.test(l)), []);
  await context.close();
  return failures;
}

// ---- 1b. A storage that never opens ----------------------------------------------------
// As behind a page WebKit keeps in its back/forward cache with the database held: the
// open of the game's folder never answers. The game starts with its defaults, says so,
// and writes nothing.
const NEVER_OPENS = `(() => {
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (name, ...rest) {
    return name === '/twinday' ? {} : open.call(this, name, ...rest);
  };
})();`;

async function neverOpens(browser, base) {
  const context = await browser.newContext();
  await context.addInitScript(NEVER_OPENS);
  const started = Date.now();
  const page = await open(context, `${base}/?script=sound-off.script&trace=1`);
  const seconds = (Date.now() - started) / 1000;
  await scriptDone(page);
  assert.equal(await page.evaluate(() => TwinDayPage.storage.state), 'none');
  assert.ok(page.logged.some((l) => /no browser storage \(the database did not open within 4 s\); the game starts with its defaults/.test(l)),
    'the page says so');
  await context.close();
  return seconds;
}

// ---- 2. Two tabs ---------------------------------------------------------------------
async function twoTabs(browser, base) {
  const context = await browser.newContext();
  const first = await open(context, `${base}/?trace=1`);
  let since = await now(first);
  await keepCopy(first, 'old.png', 'old');
  await keptSince(first, since);
  await first.close();

  const b = await open(context, `${base}/?trace=1`);
  const a = await open(context, `${base}/?script=sound-off.script&trace=1`);
  await scriptDone(a);
  since = await now(a);
  await keepCopy(a, 'from-a.png', 'a');
  const soundOff = await read(a, '/twinday/settings.xml');
  await keptSince(a, since);
  assert.notEqual(await read(b, '/twinday/settings.xml'), soundOff, 'tab B still has the sound on');

  since = await now(b);
  await keepCopy(b, 'from-b.png', 'b');
  await b.evaluate(() => {
    FS.unlink('/twinday/photos/old.png');
    TwinDayPage.keepStorage();
  });
  await keptSince(b, since);

  const c = await open(context, `${base}/?trace=1`);
  const CASES = [
    ['tab A\'s sound-off', '/twinday/settings.xml', soundOff],
    ['tab A\'s picture', '/twinday/photos/from-a.png', 'a'],
    ['tab B\'s picture', '/twinday/photos/from-b.png', 'b'],
    ['tab B\'s deletion', '/twinday/photos/old.png', null],
  ];
  const found = [];
  for (const [what, file] of CASES) found.push([what, file, await read(c, file)]);
  assert.deepEqual(found, CASES, 'a new tab finds what each tab did');
  await context.close();
  return CASES.map((x) => x[0]).join(', ');
}

// ---- 3. A script that cannot be played -------------------------------------------------
async function badScripts(browser, base) {
  const context = await browser.newContext();
  const CASES = [
    ['not on the server', 'missing.script', /scripts\/missing\.script: 404/],
    ['not a plain file name', '..%2Fpage.js', /bad script name/],
  ];
  for (const [what, name, said] of CASES) {
    const page = await context.newPage();
    await page.goto(`${base}/?script=${name}`);
    const shown = await page.waitForFunction(() => {
      const note = document.getElementById('problem');
      return note && getComputedStyle(document.getElementById('progress')).display === 'none' && note.textContent;
    }, null, { polling: 100, timeout: 10000 }).then((h) => h.jsonValue(), () => null);
    assert.match(String(shown), said, `a script ${what} is said on the page`);
    await page.close();
  }
  await context.close();
  return CASES.map((x) => x[0]).join(', ');
}

// ---- 4. Pictures as every version of the page kept them ---------------------------------
// Older pages kept a Blob alone, then a Blob under `photo`; now the bytes with their type
// (WebKit's private sessions refuse Blobs). The album reads each, byte for byte.
async function recordShapes(browser, base) {
  const context = await browser.newContext();
  const page = await open(context, `${base}/?trace=1`);
  const SHAPES = ['a Blob alone', 'a Blob under photo', 'an ArrayBuffer', 'a Uint8Array'];
  const read = await page.evaluate((shapes) => new Promise((resolve, reject) => {
    const bytes = (i) => new Uint8Array([137, 80, 78, 71, i]);
    const records = [
      new Blob([bytes(0)], { type: 'image/png' }),
      { photo: new Blob([bytes(1)], { type: 'image/png' }), taken: '2026-01-02T03:04:05.000Z', kind: 'photo' },
      { bytes: bytes(2).buffer, type: 'image/png', taken: '2026-01-02T03:04:05.000Z', kind: 'certificate' },
      { bytes: bytes(3), type: 'image/png', taken: '2026-01-02T03:04:05.000Z', kind: 'photo' },
    ];
    const request = indexedDB.open('twinday-photos', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('photos');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const tx = db.transaction('photos', 'readwrite');
      records.forEach((r, i) => tx.objectStore('photos').put(r, `TwinDay_20260102_03040${i}.png`));
      tx.oncomplete = () => {
        db.close();
        TwinDayHost.photos().then((list) => resolve(list.map((p, i) => [shapes[i], Array.from(p.bytes)])), reject);
      };
    };
  }), SHAPES);
  assert.deepEqual(read, SHAPES.map((shape, i) => [shape, [137, 80, 78, 71, i]]), 'each record read');
  await context.close();
  return SHAPES.join(', ');
}

await testInNewBrowser('storage', webDir, {
  '/scripts/sound-off.script': (req, res) => res.end(SOUND_OFF),
}, async (browser, base) => {
  const failures = await fullThenSpace(browser, base);
  console.log(`ok full, then space: the refusal logged and tried again ${failures} times, the corner said so, ` +
      'and the sound-off and the picture kept once there was room');
  console.log(`ok a storage that never opens: the menu after ${(await neverOpens(browser, base)).toFixed(1)} s, ` +
      'said, the game on its defaults');
  console.log(`ok two tabs: a new tab finds ${await twoTabs(browser, base)}`);
  console.log(`ok a script that cannot be played is said on the page: ${await badScripts(browser, base)}`);
  console.log(`ok the album reads pictures kept as ${await recordShapes(browser, base)}`);
});
