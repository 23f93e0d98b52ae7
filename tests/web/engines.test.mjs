// The game in Safari's engine and in Firefox's: Debian's WebKitGTK (WebKitWebDriver and
// MiniBrowser, a private session) and Firefox ESR (puppeteer-core over WebDriver BiDi),
// each under an Xvfb of its own, Firefox with a PulseAudio null sink (see harness.mjs).
// In each engine, in one session:
//   1. the game opens, and a second address of it in the same tab starts the game within
//      3 s with the browser's storage read (WebKit kept the leaving page, and its hold on the
//      database, in its back/forward cache: the new page waited for ever);
//   2. the whole day by script, the sound switched off on the menu: the scenes in order,
//      every host call answered, both pictures kept in the browser byte for byte (WebKit's
//      private sessions refused pictures stored as Blobs). In Firefox the script's touches
//      are sent as real touch events of its touchscreen; WebKitGTK's driver sends its
//      touch pointer as mouse events, so there the script plays its own touches;
//   3. after a reload the sound is still off and the album holds both pictures;
//   4. the grown-ups' corner opens after a held press (a mouse in WebKit, a finger in
//      Firefox) and shows both pictures, decoded at their size;
//   5. with the server gone the game starts again from its offline worker, no file of
//      the game asked of the server;
//   6. on a page of its own, the photo the camera saves is the screen, pixel for pixel
//      (harness.mjs's photoAgainstScreen), drawn with WebGL 2 where the engine has it, and
//      again with WebGL 2 refused where the driver can run a script before the page's
//      (not WebKit's).
// No native dialog may appear: a driver that meets one fails the run.
//
//   node engines.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
//   TWINDAY_ENGINES=webkit or firefox runs one engine.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { assertPhotoIsScreen, ENGINES, PHOTO_VIEW, photoAgainstScreen, playScript, REFUSE_WEBGL2, root, serve, shotsDirFor,
  withinSeconds, withTab } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const DAY = ['MainMenu', 'Bath', 'Dressup', 'Eat', 'Play', 'Sleep', 'Lose', 'Certificate', 'MainMenu'];
const REOPEN_SECONDS = 3;

const daySource = fs.readFileSync(path.join(root, 'assets/whole-day.script'), 'utf8');
const PLAY = 'tap @BT_Play_1_1-ipad.png';
assert.ok(daySource.includes(PLAY), 'the day starts with Play on the menu');
const SCRIPTS = {
  'sound-off-day.script': daySource.replace(PLAY, `tap @BT_Sound_On_1_1-ipad.png\nwait 0.5\n${PLAY}`),
  // After a reload: the menu must show the sound-off button (the tap fails otherwise).
  'sound-back.script': 'wait 1\ntap @BT_Sound_Off_1_2-ipad.png\nwait 0.5\n',
};

// ---- Checks ---------------------------------------------------------------------------
// Polls fn in the page until it gives a true value that is not {seen} (what it found
// instead, said when the time is up); fails after `seconds`.
async function until(tab, what, seconds, fn) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await tab.evaluate(fn).catch((e) => {
      if (/dialog/.test(String(e))) throw e;
      return null;  // between two pages
    });
    if (value && !value.seen) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s${value ? ` (${JSON.stringify(value.seen)})` : ''}`);
    await sleep(100);
  }
}

const menuShown = () => typeof TwinDayPage !== 'undefined' &&
    TwinDayPage.trace().some((e) => e.kind === 'scene' && e.name === 'MainMenu') &&
    TwinDayPage.figures.firstMenuFrameMs !== undefined &&
    { storage: TwinDayPage.storage.state, firstMenuFrameMs: TwinDayPage.figures.firstMenuFrameMs };

async function playToEnd(tab, url, shots, name) {
  await tab.goto(url);
  const touches = await playScript(tab, tab.touch || (() => { throw new Error('a touch asked of the driver'); }), shots, name);
  return touches;
}

const album = () => TwinDayHost.photos().then((list) => list.map((p) => ({ name: p.name, kind: p.kind,
  bytes: btoa(Array.from(p.bytes, (b) => String.fromCharCode(b)).join('')) })));

function pngSize(base64) {
  const b = Buffer.from(base64, 'base64');
  assert.equal(b.subarray(1, 4).toString('latin1'), 'PNG', 'a PNG file');
  return { width: b.readUInt32BE(16), height: b.readUInt32BE(20) };
}

// 6. The photo, as the engine draws it and with WebGL 2 refused, each on a page of its own.
async function photoRuns(engine, base) {
  const shots = path.join(shotsDirFor(webDir), engine);
  fs.mkdirSync(shots, { recursive: true });
  for (const refused of [false, true]) {
    const said = await withTab(engine, async (tab) => {
      if (refused && !tab.addInitScript) return 'WebGL 2 not refused: the driver runs no script before the page\'s';
      if (refused) await tab.addInitScript(REFUSE_WEBGL2);
      const found = await photoAgainstScreen(tab, base, path.join(shots, `photo${refused ? '-webgl2-refused' : ''}`));
      const name = `${ENGINES[engine]}${refused ? ', WebGL 2 refused' : ''}`;
      if (refused) assert.equal(found.webgl, 1, `${name}: drawn with WebGL 1`);
      assertPhotoIsScreen(found, name);
      return `the photo drawn with WebGL ${found.webgl} is the screen within ${found.worst} levels`;
    }, PHOTO_VIEW);
    console.log(`ok ${ENGINES[engine]}: ${said}`);
  }
}

async function engineRun(engine, tab, base, gate) {
  const say = (text) => console.log(`ok ${ENGINES[engine]}: ${text}`);
  const shots = path.join(shotsDirFor(webDir), engine);
  fs.mkdirSync(shots, { recursive: true });

  // 1. The game, then a second address of it in the same tab.
  await tab.goto(`${base}/?trace=1`);
  const first = await until(tab, 'the menu', 60, menuShown);
  assert.equal(first.storage, 'kept', 'the browser storage opens');
  await sleep(500);  // as a child would, not at once
  const asked = Date.now();
  await tab.goto(`${base}/?trace=1&again=1`);
  const storage = await until(tab, 'the game started at a second address in the same tab', REOPEN_SECONDS,
    () => TwinDayPage.state.status === 'running' && TwinDayPage.storage.state);
  assert.equal(storage, 'kept', 'the second page reads the browser storage');
  const opened = (Date.now() - asked) / 1000;
  const again = await until(tab, 'the menu at the second address', 60, menuShown);
  say(`first menu frame ${first.firstMenuFrameMs} ms; a second address in the same tab starts the game ` +
      `${opened.toFixed(1)} s after it was asked, with the storage read (menu frame ${again.firstMenuFrameMs} ms)`);

  // 2. The whole day, the sound switched off.
  const started = Date.now();
  const touchMode = tab.touch ? '&touches=page' : '';
  const touches = await playToEnd(tab, `${base}/?script=sound-off-day.script&trace=1${touchMode}`, shots, ENGINES[engine]);
  await until(tab, 'the host keeps both pictures', 20, () => TwinDayPage.trace().filter((e) => e.kind === 'host-did' &&
      e.method === 'TakeCamera').length === 2);
  const trace = await tab.evaluate(() => TwinDayPage.trace());
  const view = await tab.evaluate(() => TwinDayPage.state.view);
  assert.deepEqual(trace.filter((e) => e.kind === 'scene').map((e) => e.name), DAY, 'the scenes of the day');
  const asked2 = trace.filter((e) => e.kind === 'host').map((e) => e.method).filter((m) => m !== 'IntertialCall');
  assert.deepEqual(asked2, ['TakeCamera', 'BannerHide', 'TakeCamera', 'IntertialCall_Video'], 'the host calls of the day');
  const answered = trace.filter((e) => e.kind === 'host-did');
  assert.equal(answered.length, trace.filter((e) => e.kind === 'host').length, 'every host call answered');
  for (const e of answered.filter((d) => d.method === 'TakeCamera')) {
    assert.match(e.detail, /^stored twinday-photos\/TwinDay_\d{8}_\d{6}(-\d+)?\.png$/, 'the picture kept');
  }
  assert.deepEqual(trace.filter((e) => e.kind === 'message').map((e) => e.text), ['Photo saved SuccessFull']);
  const kept = await tab.evaluate(album);
  const capture = await tab.evaluate(() => btoa(Array.from(FS.readFile('/twinday/screeshot.png'),
    (b) => String.fromCharCode(b)).join('')));
  assert.deepEqual(kept.map((p) => p.kind), ['photo', 'certificate'], 'both pictures in the album');
  for (const p of kept) assert.deepEqual(pngSize(p.bytes), view, `${p.name} at the view's size`);
  assert.notEqual(kept[0].bytes, kept[1].bytes);
  assert.equal(kept[1].bytes, capture, 'the certificate kept byte for byte');
  say(`the whole day, ${tab.touch ? `${touches} touches as touch events` : 'the script\'s own touches'}, ` +
      `${((Date.now() - started) / 1000).toFixed(0)} s; both pictures kept (${kept.map((p) => p.name).join(', ')})`);

  // 3. A reload: the sound still off, the album as it was.
  await playToEnd(tab, `${base}/?script=sound-back.script&trace=1${touchMode}`, shots, ENGINES[engine]);
  const music = await tab.evaluate(() => TwinDayPage.trace().filter((e) => e.kind === 'music').map((e) => e.op));
  assert.deepEqual(music, ['play', 'pause', 'resume'], 'the menu starts silent; the sound button turns it on');
  assert.deepEqual(await tab.evaluate(album), kept, 'the album after a reload');
  say('after a reload the sound is still off and both pictures are kept');

  // 4. The grown-ups' corner, after a held press.
  const corner = await tab.evaluate(() => {
    const box = document.getElementById('grownups').getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });
  await tab.press(corner.x, corner.y, 2400);
  const shown = await until(tab, 'the album with both pictures', 10, () => {
    const panel = document.getElementById('album');
    const items = [...document.querySelectorAll('#album .album-item')];
    const sizes = items.map((li) => li.querySelector('img')).map((i) => ({ width: i.complete ? i.naturalWidth : 0,
      height: i.complete ? i.naturalHeight : 0 }));
    const ok = panel && !panel.hidden && sizes.length === 2 && sizes.every((z) => z.width);
    return ok ? sizes : { seen: { open: !!panel && !panel.hidden, sizes, items: items.map((li) => li.textContent) } };
  });
  assert.deepEqual(shown, [view, view], 'both pictures shown at their size');
  say('the grown-ups\' corner opens after a held press and shows both pictures');

  // 5. Offline: the server answers nothing; the game starts from its worker.
  await until(tab, 'the offline worker in control', 60, () => navigator.serviceWorker.controller &&
      caches.keys().then((k) => k.length > 0));
  gate.offline = true;
  gate.asked = [];
  await tab.goto(`${base}/?trace=1`);
  const offline = await until(tab, 'the menu offline', 60, menuShown);
  // (Only the browser's check for a newer worker, which it makes at every start.)
  assert.deepEqual(gate.asked.filter((url) => !url.startsWith('/sw.js')), [], 'no file of the game asked of the server');
  gate.offline = false;
  say(`offline, the worker starts the game: first menu frame ${offline.firstMenuFrameMs} ms`);

  assert.deepEqual(tab.dialogs(), [], 'no native dialog');
}

// ---- The run --------------------------------------------------------------------------
const gate = { offline: false, asked: [] };
const routes = Object.fromEntries(Object.entries(SCRIPTS).map(([name, text]) => [`/scripts/${name}`, (req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/plain' });
  res.end(text);
}]));
// The server gone: every request is dropped, and noted.
routes['*'] = (req, res) => {
  if (!gate.offline) return false;
  gate.asked.push(req.url);
  res.destroy();
  return true;
};
const { server, base } = await serve(webDir, routes);
let failed = false;
for (const engine of (process.env.TWINDAY_ENGINES || 'webkit,firefox').split(',')) {
  const started = Date.now();
  gate.offline = false;
  try {
    await withinSeconds(600, withTab(engine, (tab) => engineRun(engine, tab, base, gate)));
    await withinSeconds(180, photoRuns(engine, base));
    console.log(`ok ${ENGINES[engine]}: all in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  } catch (e) {
    failed = true;
    console.log(`FAILED ${ENGINES[engine]}: ${e.stack || e}`);
  }
}
server.close();
process.exit(failed ? 1 : 0);
