// Touches as a tablet gives them, in Debian's Chromium, every gesture a real touch event
// (a CDP session's Input.dispatchTouchEvent):
//   shapes  the walk of the day with its touches sent at the page points the game asks
//           for, on pages of other shapes than the view (upright phone and iPad; a page
//           resized after the game opened, adding bars at the sides or above and below):
//           each touch must reach the game at the view point the desktop's headless run
//           of the same script gives, and the scenes follow as there. No dialog at all.
//   fingers while one finger drags the girl's spoon to her mouth a second one moves
//           elsewhere: she is still fed (the feeding goes on to the napkin, which laughs).
//   clock   at an unlimited frame rate, and with the CPU slowed four times, two touches
//           3 s apart on the wall clock are 3 ± 0.3 s apart in the game's trace.
//
//   node touch.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when every check passed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { inNewBrowser, playScript, root, serve, shotsDirFor, withBrowser, withinSeconds } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const shotsDir = shotsDirFor(webDir);
const daySource = fs.readFileSync(path.join(root, 'assets/whole-day.script'), 'utf8');
// The day's start: the menu's Play, the bath's first taps and its shower drag.
const bathSource = daySource.slice(0, daySource.indexOf('# brush'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- Shapes -------------------------------------------------------------------------
// page: the page as opened; resizeTo: the page after the game opened (its view stays);
// view: the game's view, which the desktop reference plays at. An upright phone shows a
// picture of a device turning (turnFirst), and plays once the page is turned.
const SHAPES = [
  { name: '390x844 (phone held upright, then turned)', page: [390, 844], turnFirst: true, resizeTo: [844, 390],
    view: [844, 390], script: daySource },
  { name: '820x1180 (iPad held upright)', page: [820, 1180], view: [1180, 820], script: bathSource },
  { name: '1024x768 resized to 1280x800', page: [1024, 768], resizeTo: [1280, 800], view: [1024, 768], script: bathSource },
  { name: '1024x768 resized to 1024x700', page: [1024, 768], resizeTo: [1024, 700], view: [1024, 768], script: bathSource },
];

function desktopTrace(script, [width, height]) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'twinday-touch-test-'));
  try {
    fs.writeFileSync(path.join(dir, 'day.script'), script);
    execFileSync(process.env.TWINDAY_DESKTOP || path.join(root, 'build/twinday'), ['--headless', '--no-host',
      '--size', `${width}x${height}`, '--writable-dir', dir, '--script', 'day.script', '--trace', 'day.jsonl'],
    { cwd: dir, stdio: 'ignore' });
    return fs.readFileSync(path.join(dir, 'day.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
const touchesOf = (trace) => trace.filter((e) => e.kind === 'touch');
const scenesOf = (trace) => trace.filter((e) => e.kind === 'scene').map((e) => e.name);

async function newTouchPage(browser, [width, height]) {
  const context = await browser.newContext({ viewport: { width, height }, hasTouch: true });
  const page = await context.newPage();
  const dialogs = [];
  page.on('dialog', (d) => {
    dialogs.push(`${d.type()}: ${d.message()}`);
    d.dismiss().catch(() => {});
  });
  return { context, page, dialogs, cdp: await context.newCDPSession(page) };
}

async function shapeCase(browser, base, shape) {
  const { context, page, dialogs, cdp } = await newTouchPage(browser, shape.page);
  const script = shape.script === daySource ? 'day.script' : 'bath.script';
  await withinSeconds(150, page.goto(`${base}/?script=${script}&trace=1&touches=page`));
  await page.waitForFunction(() => TwinDayPage.state.status === 'running', null, { timeout: 150000, polling: 100 });
  if (shape.turnFirst) {
    await page.waitForFunction(() => !document.getElementById('turn').hidden, null, { timeout: 10000, polling: 100 });
  }
  if (shape.resizeTo) {
    await page.setViewportSize({ width: shape.resizeTo[0], height: shape.resizeTo[1] });
    await page.waitForFunction(([w, h]) => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return box.width === w && box.height === h;
    }, shape.resizeTo, { timeout: 10000, polling: 100 });
    await sleep(300);  // SDL takes the canvas's new size at its next frame
  }
  const shots = path.join(shotsDir, `touch-${shape.page.join('x')}${shape.resizeTo ? `-${shape.resizeTo.join('x')}` : ''}`);
  fs.mkdirSync(shots, { recursive: true });
  await playScript(page, cdp, shots, shape.name);
  const trace = await page.evaluate(() => TwinDayPage.trace());
  await context.close();

  const desktop = desktopTrace(shape.script, shape.view);
  const got = touchesOf(trace), want = touchesOf(desktop);
  assert.equal(got.length, want.length, 'as many touches reached the game as the script sent');
  // One CSS pixel of the page (where CDP puts a touch) in view points, and rounding.
  const [pageW, pageH] = shape.resizeTo || shape.page;
  const tolerance = 1 / Math.min(pageW / shape.view[0], pageH / shape.view[1]) + 0.5;
  let worst = 0;
  for (let i = 0; i < want.length; i += 1) {
    assert.equal(got[i].phase, want[i].phase, `touch ${i}'s phase`);
    worst = Math.max(worst, Math.abs(got[i].x - want[i].x), Math.abs(got[i].y - want[i].y));
  }
  assert.ok(worst <= tolerance,
    `every touch lands within ${tolerance.toFixed(2)} points of the desktop's (the worst is ${worst.toFixed(2)} off)`);
  assert.deepEqual(scenesOf(trace), scenesOf(desktop), 'the scenes of the desktop run');
  assert.deepEqual(dialogs, [], 'no alert, confirm or prompt');
  return `${got.length} touches, the worst ${worst.toFixed(2)} points from the desktop's (at most ${tolerance.toFixed(2)}); ` +
    `scenes ${scenesOf(trace).join(' ')}`;
}

// ---- Touches by hand, at design points (1024 x 768, origin bottom-left) --------------
// A 1024 x 768 page shows the view at its own size: page point = (x, 768 - y).
async function touch(cdp, type, fingers) {
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: fingers.map(([id, x, y]) => ({ id, x, y: 768 - y, radiusX: 4, radiusY: 4, force: 1 })),
  });
}
async function tap(cdp, x, y) {
  await touch(cdp, 'touchStart', [[1, x, y]]);
  await sleep(50);
  await touch(cdp, 'touchEnd', []);
}
const traceOf = (page) => page.evaluate(() => TwinDayPage.trace());

// A game opened at the feeding (as a page the system threw away is opened again).
async function openAt(browser, base, scene, viewport = [1024, 768]) {
  const opened = await newTouchPage(browser, viewport);
  await opened.page.addInitScript((name) => {
    localStorage.setItem('twinday-place', JSON.stringify({ scene: name, time: Date.now() }));
  }, scene);
  await withinSeconds(150, opened.page.goto(`${base}/?trace=1`));
  await opened.page.waitForFunction((name) => TwinDayPage.trace().some((e) => e.kind === 'scene' && e.name === name),
    scene, { timeout: 150000, polling: 100 });
  return opened;
}

async function twoFingers(browser, base) {
  const { context, page, cdp } = await openAt(browser, base, 'Eat');
  await sleep(1500);
  await tap(cdp, 172, 290);  // the girl's napkin
  await sleep(300);
  await tap(cdp, 825, 305);  // the boy's napkin
  await sleep(300);
  // The girl's spoon to her mouth, finger 1; finger 2 lands and wanders on the right.
  const from = [345, 320], to = [101, 407];
  await touch(cdp, 'touchStart', [[1, ...from]]);
  await touch(cdp, 'touchStart', [[1, ...from], [2, 700, 150]]);
  for (let i = 1; i <= 10; i += 1) {
    const p = [from[0] + (to[0] - from[0]) * i / 10, from[1] + (to[1] - from[1]) * i / 10];
    await touch(cdp, 'touchMove', [[1, ...p], [2, 700 + 20 * i, 150 + 10 * i]]);
    await sleep(30);
    await touch(cdp, 'touchMove', [[1, ...p], [2, 720 + 20 * i, 160 + 10 * i]]);
    await sleep(20);
  }
  await touch(cdp, 'touchEnd', [[1, ...to]]);  // finger 2 lets go first
  await touch(cdp, 'touchEnd', []);
  await sleep(2300);
  // The boy's spoon by one finger, then the napkin over both faces: they laugh only when
  // both were fed.
  await touch(cdp, 'touchStart', [[1, 621, 310]]);
  for (let i = 1; i <= 10; i += 1) {
    await touch(cdp, 'touchMove', [[1, 621 + (892 - 621) * i / 10, 310 + (420 - 310) * i / 10]]);
    await sleep(40);
  }
  await touch(cdp, 'touchEnd', []);
  await sleep(2300);
  const before = (await traceOf(page)).length;
  await touch(cdp, 'touchStart', [[1, 520, 355]]);
  for (const p of [[135, 396], [500, 405], [864, 416]]) {
    await touch(cdp, 'touchMove', [[1, ...p]]);
    await sleep(60);
  }
  await touch(cdp, 'touchEnd', []);
  await sleep(800);
  const laughs = (await traceOf(page)).slice(before).filter((e) => e.kind === 'effect' && e.file === 'Laughing.mp3');
  await context.close();
  assert.ok(laughs.length > 0, 'the napkin makes them laugh: the spoon the first finger held reached the girl');
  return `the spoon stayed with the first finger (${laughs.length} laughs at the napkin)`;
}

// ---- The clock ----------------------------------------------------------------------
async function clockCase(browser, base, cpuSlowdown) {
  const { context, page, cdp } = await openAt(browser, base, 'MainMenu');
  if (cpuSlowdown > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
  await sleep(1000);
  const frameRate = await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const start = performance.now();
    const count = () => (performance.now() - start < 1000 ? (n += 1, requestAnimationFrame(count)) : resolve(n));
    requestAnimationFrame(count);
  }));
  const at = [];
  for (let i = 0; i < 2; i += 1) {
    if (i) await sleep(3000 - (Date.now() - at[0]));
    at.push(Date.now());
    await tap(cdp, 20, 384);  // the left edge of the menu, where nothing is
  }
  await sleep(500);
  const began = (await traceOf(page)).filter((e) => e.kind === 'touch' && e.phase === 'began');
  await context.close();
  assert.equal(began.length, 2, 'both touches reached the game');
  const gameSeconds = began[1].t - began[0].t, wallSeconds = (at[1] - at[0]) / 1000;
  assert.ok(Math.abs(gameSeconds - wallSeconds) <= 0.3,
    `${wallSeconds.toFixed(2)} s on the wall clock are ${gameSeconds.toFixed(2)} s in the game`);
  return `${frameRate} frames a second: ${wallSeconds.toFixed(2)} s on the wall clock, ${gameSeconds.toFixed(2)} s in the game`;
}

// ---- Run ------------------------------------------------------------------------------
const UNLIMITED = ['--disable-frame-rate-limit', '--disable-gpu-vsync'];
const CASES = [
  ...SHAPES.map((shape) => ({ name: shape.name, run: (browser, base) => shapeCase(browser, base, shape) })),
  { name: 'two fingers on the spoon', run: twoFingers },
  { name: 'clock, unlimited frame rate', args: UNLIMITED, run: (browser, base) => clockCase(browser, base, 1) },
  { name: 'clock, CPU slowed 4x', args: UNLIMITED, run: (browser, base) => clockCase(browser, base, 4) },
];
const scripts = (source) => (req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/plain' });
  res.end(source);
};
const { server, base } = await serve(webDir, { '/scripts/day.script': scripts(daySource), '/scripts/bath.script': scripts(bathSource) });
let failed = false;
for (const c of CASES.filter((c) => !process.env.TWINDAY_TOUCH_CASE || c.name.includes(process.env.TWINDAY_TOUCH_CASE))) {
  try {
    const said = await inNewBrowser(c.name, (browser) => c.run(browser, base), 3, (run) => withBrowser(run, c.args));
    console.log(`ok ${c.name}: ${said}`);
  } catch (e) {
    failed = true;
    console.log(`FAILED ${c.name}: ${e.stack || e}`);
  }
}
server.close();
process.exit(failed ? 1 : 0);
