// The whole day in a real browser: Debian's Chromium (headless, WebGL through SwiftShader)
// opens the browser build and plays assets/whole-day.script, with every touch
// sent through the browser as a real touch event (a CDP session's Input.dispatchTouchEvent)
// and a screenshot of the real page after each scene has opened. Checked, as the desktop's
// whole-day test does: the scenes in the order of the day, the photo and the saved
// certificate written at the canvas size, the JavaScript host asked to keep each right
// after it was written — and here also that it kept both in the browser, byte for byte —
// and the confirmation after the save; and the desktop's headless launcher, playing the
// same script, gives the same frames. Then the settings survive a reload.
//
//   node whole-day.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Screenshots: <shots folder>/<size>/ (harness.mjs's shotsDirFor). Exit status 0 when every check passed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { inNewBrowser, playScript, root, serve, shotsDirFor, withBrowser, withinSeconds } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const shotsDir = shotsDirFor(webDir);
const DAY = ['MainMenu', 'Bath', 'Dressup', 'Eat', 'Play', 'Sleep', 'Lose', 'Certificate', 'MainMenu'];
const SIZES = [
  { name: '1024x768', width: 1024, height: 768 },  // the tablet the artwork is made for
  { name: '568x320', width: 568, height: 320 },    // a phone held sideways: size class 5
];

// ---- The day's script, with a picture of each scene once it has opened --------------
// The same rule as the desktop's walk of the day: after a "#> Scene" line, the first
// wait is followed by a shot, unless the scene takes its own.
function dayWithShots(source) {
  const out = [];
  let pending = null;
  let count = 0;
  for (const line of source.split('\n')) {
    out.push(line);
    const scene = /^#> ([A-Za-z]+)/.exec(line);
    if (scene) pending = scene[1];
    else if (/^shot /.test(line)) pending = null;
    else if (pending && /^wait /.test(line)) {
      count += 1;
      out.push(`shot ${count}-${pending}.png`);
      pending = null;
    }
  }
  return out.join('\n');
}
const dayScript = dayWithShots(fs.readFileSync(path.join(root, 'assets/whole-day.script'), 'utf8'));

function pngSize(bytes) {
  const b = Buffer.from(bytes);
  assert.equal(b.subarray(1, 4).toString('latin1'), 'PNG', 'a PNG file');
  return { width: b.readUInt32BE(16), height: b.readUInt32BE(20), colourType: b[25] };
}

// ---- The same day on the desktop ---------------------------------------------------
// The desktop's headless launcher plays the same script at the same size; the browser
// must give the same frames: scene switches, effects, music, host calls, captures and
// touches, each at the same frame. Skipped (with a line) when there is no desktop build.
const desktop = process.env.TWINDAY_DESKTOP || path.join(root, 'build/twinday');
function desktopDay(size) {
  if (!fs.existsSync(desktop)) return null;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'twinday-web-test-'));
  try {
    fs.writeFileSync(path.join(dir, 'day.script'), dayScript);
    execFileSync(desktop, ['--headless', '--no-host', '--size', `${size.width}x${size.height}`,
      '--writable-dir', dir, '--script', 'day.script', '--trace', 'day.jsonl'], { cwd: dir, stdio: 'ignore' });
    return fs.readFileSync(path.join(dir, 'day.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
function frames(trace) {
  const shown = { scene: (e) => e.name, effect: (e) => e.file, 'effects-stopped': () => '', music: (e) => `${e.op} ${e.file}`,
    host: (e) => e.method, capture: (e) => `${e.width}x${e.height} ${e.ok}`, touch: (e) => e.phase };
  return trace.filter((e) => e.kind in shown).map((e) => `${e.frame} ${e.kind} ${shown[e.kind](e)}`);
}

// ---- One size ----------------------------------------------------------------------
async function dayAt(browser, base, size) {
  const context = await browser.newContext({ viewport: { width: size.width, height: size.height }, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('crash', () => console.log(`  ${size.name}: the page crashed`));
  // Nothing native may stop the game: its messages are drawn in the canvas.
  const dialogs = [];
  page.on('dialog', (d) => {
    dialogs.push(`${d.type()}: ${d.message()}`);
    d.dismiss().catch(() => {});
  });
  const cdp = await context.newCDPSession(page);
  const shots = path.join(shotsDir, size.name);
  fs.mkdirSync(shots, { recursive: true });

  const started = Date.now();
  console.log(`  ${size.name}: opening the page`);
  await withinSeconds(150, page.goto(`${base}/?script=web-day.script&trace=1&touches=page`))
      .catch((e) => { throw new Error(`opening the page: ${e.message}`); });
  const touches = await playScript(page, cdp, shots, size.name);
  // The host keeps the photos asynchronously: wait for its two answers.
  await page.waitForFunction(() => TwinDayPage.trace().filter((e) => e.kind === 'host-did' &&
      e.method === 'TakeCamera').length === 2, null, { timeout: 10000, polling: 100 });
  const trace = await page.evaluate(() => TwinDayPage.trace());
  const figures = await page.evaluate(() => TwinDayPage.figures);
  const view = await page.evaluate(() => TwinDayPage.state.view);
  const photoShown = await page.evaluate(() => TwinDayPage.trace().filter((e) => e.kind === 'log' &&
      /photo-missing|cannot read the photo/.test(e.text)).map((e) => e.text));
  const capture = await page.evaluate(() => Array.from(FS.readFile('/twinday/screeshot.png')));
  const photos = await page.evaluate(async () =>
    (await TwinDayHost.photos()).map((p) => ({ name: p.name, bytes: Array.from(p.bytes) })));

  // The canvas is the page; its size is the game's view.
  assert.deepEqual(view, { width: size.width, height: size.height });
  assert.deepEqual(errors, [], 'no errors on the page');
  assert.deepEqual(dialogs, [], 'no alert, confirm or prompt during the day');
  assert.deepEqual(photoShown, [], 'the certificate shows the photo');
  // The host's word came back: no picture was left unconfirmed in the game's own folder.
  const unconfirmed = trace.filter((e) => e.kind === 'log' && /did not confirm/.test(e.text));
  assert.deepEqual(unconfirmed, [], 'the host confirmed both pictures');
  assert.deepEqual(trace.filter((e) => e.kind === 'scene').map((e) => e.name), DAY, 'the scenes of the day');

  const captures = trace.filter((e) => e.kind === 'capture');
  assert.equal(captures.length, 2, 'the photo and the saved certificate');
  for (const c of captures) {
    assert.deepEqual([c.path, c.width, c.height, c.ok], ['/twinday/screeshot.png', size.width, size.height, true]);
  }
  const order = [];
  for (const e of trace) {
    if (e.kind === 'capture') order.push('capture');
    if (e.kind === 'host' && e.method === 'TakeCamera') order.push('TakeCamera');
    if (e.kind === 'message') order.push(`message: ${e.text}`);
  }
  assert.deepEqual(order, ['capture', 'TakeCamera', 'capture', 'TakeCamera', 'message: Photo saved SuccessFull']);

  // Every host call of the day, and each answered by the host.
  const asked = trace.filter((e) => e.kind === 'host').map((e) => e.method);
  assert.deepEqual(asked.filter((m) => m !== 'IntertialCall'), ['TakeCamera', 'BannerHide', 'TakeCamera', 'IntertialCall_Video']);
  const answered = trace.filter((e) => e.kind === 'host-did');
  assert.equal(answered.length, asked.length, 'every host call answered');
  for (const e of answered.filter((e) => e.method === 'TakeCamera')) assert.match(e.detail, /^stored twinday-photos\/TwinDay_\d{8}_\d{6}(-\d+)?\.png$/);
  for (const e of answered.filter((e) => e.method !== 'TakeCamera')) assert.match(e.detail, /^recorded request: .* \(none in the browser\)$/);

  // The browser kept both pictures, whole, under their own names: the photo and then
  // the certificate, which is what the capture file now holds.
  assert.equal(photos.length, 2, 'two photos kept in the browser');
  assert.notEqual(photos[0].name, photos[1].name);
  for (const p of photos) assert.deepEqual(pngSize(p.bytes), { width: size.width, height: size.height, colourType: 6 });
  assert.notDeepEqual(photos[0].bytes, photos[1].bytes);
  assert.deepEqual(photos[1].bytes, capture);

  const onDesktop = desktopDay(size);
  if (onDesktop) assert.deepEqual(frames(trace), frames(onDesktop), 'the same frames as the desktop');
  else console.log(`  ${size.name}: no desktop build at ${desktop}; not compared with the desktop`);

  // Settings survive a reload: the first run was written, and the menu comes back.
  await page.goto(`${base}/?trace=1`);
  await page.waitForFunction(() => TwinDayPage.trace().some((e) => e.kind === 'scene'), null, { timeout: 30000, polling: 100 });
  const stored = await page.evaluate(() => new TextDecoder().decode(FS.readFile('/twinday/settings.xml')));
  assert.match(stored, /IsFirstAttttttt/);
  await context.close();
  return { touches, seconds: (Date.now() - started) / 1000, firstMenuFrameMs: figures.firstMenuFrameMs };
}

// What the browser downloads for the game, gzip-compressed as a web server sends it.
function downloadFigures() {
  const gz = (file) => zlib.gzipSync(fs.readFileSync(path.join(webDir, file)), { level: 9 }).length;
  const code = ['twinday.wasm', 'twinday.js', 'index.html', 'contract.js', 'page.js', 'host.js', 'album.js'].reduce((s, f) => s + gz(f), 0);
  const index = JSON.parse(fs.readFileSync(path.join(webDir, 'assets.json'), 'utf8'));
  const sum = (groups) => groups.reduce((s, g) => s + g.files.reduce((t, f) => t + gz(`assets/${f.file || f.name}`), 0), 0);
  return { codeKB: Math.round(code / 1024), firstSceneKB: Math.round(sum(index.groups.slice(0, 1)) / 1024),
    allAssetsKB: Math.round(sum(index.groups) / 1024) };
}

// A tablet held upright: the canvas is the whole page and the game shows its landscape
// view letterboxed into it, as a desktop does in a portrait window (an upright phone
// asks to be turned first: upright.test.mjs).
async function portraitMenu(browser, base) {
  const context = await browser.newContext({ viewport: { width: 820, height: 1180 }, hasTouch: true });
  const page = await context.newPage();
  await page.goto(`${base}/?trace=1`);
  await page.waitForFunction(() => TwinDayPage.figures.firstMenuFrameMs !== undefined, null, { timeout: 60000, polling: 100 });
  await page.waitForTimeout(3000);  // the title slides in
  assert.deepEqual(await page.evaluate(() => [TwinDayPage.state.canvas, TwinDayPage.state.view]),
    [{ width: 820, height: 1180 }, { width: 1180, height: 820 }]);
  await context.close();
}

const { server, base } = await serve(webDir, {
  '/scripts/web-day.script': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end(dayScript);
  },
});
let failed = false;
try {
  // TWINDAY_WEB_SIZE=568x320 plays one size only (while working on it).
  for (const size of SIZES.filter((s) => !process.env.TWINDAY_WEB_SIZE || s.name === process.env.TWINDAY_WEB_SIZE)) {
    try {
      const result = await inNewBrowser(size.name, (browser) => dayAt(browser, base, size));
      console.log(`ok ${size.name}: the whole day, ${result.touches} touches through the browser, ` +
          `${result.seconds.toFixed(1)} s; first menu frame ${result.firstMenuFrameMs} ms after opening the page`);
    } catch (e) {
      failed = true;
      console.log(`FAILED ${size.name}: ${e.stack || e}`);
    }
  }
  try {
    await withBrowser((browser) => portraitMenu(browser, base));
    console.log('ok 820x1180: the menu letterboxed in a portrait page');
  } catch (e) {
    failed = true;
    console.log(`FAILED 820x1180: ${e.stack || e}`);
  }
  const d = downloadFigures();
  console.log(`download (gzip): code ${d.codeKB} KB, first scene's assets ${d.firstSceneKB} KB, all assets ${d.allAssetsKB} KB`);
} finally {
  server.close();
}
process.exit(failed ? 1 : 0);
