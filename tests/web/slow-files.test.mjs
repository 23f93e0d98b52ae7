// A slow network in a real browser: a scene's pictures and sounds arrive only after the
// child has asked for it. The game must wait for them with the progress ring turning
// over the scene before, and open the scene only when they are all there: no placeholder
// picture, no missing sound. Two cases: the bath after Play; the certificate after a
// photo that could not be written, with an older photo on disk — the certificate, built
// late, still shows its placeholder for the lost photo, as the desktop's does.
//
//   node slow-files.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Screenshot: <shots folder>/slow-files-waiting.png (harness.mjs's shotsDirFor). Exit status 0 when it passed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { root, sendFile, shotsDirFor, testInNewBrowser, withinSeconds } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const DELAY_MS = 3000;  // how long the test keeps the bath's files away once Play is pressed
// The title slides in, Play, and time for the bath to open once its files are there.
const SCRIPT = 'wait 2.5\ntap @BT_Play_1_1-ipad.png\nwait 12\n';

const index = JSON.parse(fs.readFileSync(path.join(webDir, 'assets.json'), 'utf8'));
const served = (file) => file.file || file.name;  // a picture is served as WebP where the build has it
const routes = {
  '/scripts/slow.script': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end(SCRIPT);
  },
};
// The files of the scene held back (its name in `held.scene`) wait until the test lets
// them through.
const held = { scene: null, sends: [] };
for (const group of index.groups) {
  for (const file of group.files) {
    routes[`/assets/${served(file)}`] = (req, res) => {
      const send = () => sendFile(res, path.join(webDir, 'assets', served(file)));
      if (held.scene === group.scene) held.sends.push(send);
      else send();
    };
  }
}
function holdBack(scene) {
  held.scene = scene;
  held.sends = [];
}
function letThrough() {
  held.scene = null;
  held.sends.splice(0).forEach((send) => send());
}
const logsOf = (trace) => trace.filter((e) => e.kind === 'log').map((e) => e.text);
const isShown = (scene) => TwinDayPage.state.scene === scene;

async function bathAfterPlay(browser, base) {
  holdBack('Bath');
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await withinSeconds(60, page.goto(`${base}/?script=slow.script&trace=1`));
  // Play pressed: the menu with the ring turning over it.
  await page.waitForFunction(() => TwinDayPage.state.waitingFor, null, { timeout: 30000, polling: 50 });
  await page.waitForTimeout(300);  // the ring has turned a little
  const waiting = await page.evaluate(() => [TwinDayPage.state.waitingFor,
    getComputedStyle(document.getElementById('progress')).display]);
  assert.deepEqual(waiting, ['Bath', 'block'], 'the bath waits with the ring shown');
  await page.screenshot({ path: path.join(shotsDirFor(webDir), 'slow-files-waiting.png') });
  await page.waitForTimeout(DELAY_MS);
  assert.equal(await page.evaluate(() => TwinDayPage.state.waitingFor), 'Bath', 'still waiting while the files are away');
  letThrough();
  await page.waitForFunction(() => TwinDayPage.wanted().kind === 'finished', null, { timeout: 60000, polling: 100 });

  const trace = await page.evaluate(() => TwinDayPage.trace());
  assert.deepEqual(errors, [], 'no errors on the page');
  assert.deepEqual(trace.filter((e) => e.kind === 'scene').map((e) => e.name), ['MainMenu', 'Bath']);
  const logs = logsOf(trace);
  assert.ok(logs.includes('SceneManager: Bath waits for its pictures and sounds'), 'the wait is logged');
  assert.deepEqual(logs.filter((t) => /placeholder|cannot decode|missing/.test(t)), [], 'nothing shown missing');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('progress')).display), 'none');
  await context.close();
}

// The page opens at the photo scene (where a page thrown away comes back to); an older
// photo (a small red picture, drawn by the page) lies in the game's folder, which the
// browser then refuses to write to, and the camera is touched with a real finger.
const CAMERA = { x: 945, y: 768 - 70 };  // the camera button's design point, on a 1024 × 768 page

async function certificateAfterALostPhoto(browser, base) {
  holdBack('Certificate');
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });
  await context.addInitScript(() => localStorage.setItem('twinday-place',
    JSON.stringify({ scene: 'Lose', time: Date.now() })));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await withinSeconds(60, page.goto(`${base}/?trace=1`));
  await page.waitForFunction(isShown, 'Lose', { timeout: 60000, polling: 50 });
  await page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 64;
    canvas.height = 48;
    const c = canvas.getContext('2d');
    c.fillStyle = '#d02020';
    c.fillRect(0, 0, 64, 48);
    const older = Uint8Array.from(atob(canvas.toDataURL('image/png').split(',')[1]), (ch) => ch.charCodeAt(0));
    FS.writeFile('/twinday/screeshot.png', older);
    FS.chmod('/twinday', 0o555);  // the photo cannot be written
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...CAMERA, id: 1 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction(() => TwinDayPage.state.waitingFor === 'Certificate', null, { timeout: 30000, polling: 50 });
  letThrough();
  await page.waitForFunction(isShown, 'Certificate', { timeout: 60000, polling: 50 });

  const trace = await page.evaluate(() => TwinDayPage.trace());
  assert.deepEqual(errors, [], 'no errors on the page');
  assert.deepEqual(trace.filter((e) => e.kind === 'capture').map((e) => e.ok), [false], 'the photo was not written');
  assert.deepEqual(trace.filter((e) => e.kind === 'message').map((e) => e.text), ['Photo not taken']);
  assert.deepEqual(await page.evaluate(() => TwinDayPage.state.message), { title: '', text: 'Photo not taken' },
    'the page heard the message');
  const logs = logsOf(trace);
  assert.ok(logs.includes('SceneManager: Certificate waits for its pictures and sounds'), 'the wait is logged');
  assert.ok(logs.includes('Certificate: the photo was not taken; showing photo-missing.png'),
    'the certificate shows its placeholder, not the older photo');
  await context.close();
}

await testInNewBrowser('slow files', webDir, routes, async (browser, base) => {
  await bathAfterPlay(browser, base);
  await certificateAfterALostPhoto(browser, base);
  return `the bath waited ${DELAY_MS / 1000} s for its files and opened whole; ` +
    'the certificate built late showed the placeholder for a lost photo';
});
