// A slow network in a real browser: the bath's pictures and sounds arrive only after
// the child has pressed Play. The game must wait for them with the progress ring turning
// over the menu, and open the bath only when they are all there: no placeholder picture,
// no missing sound.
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
const bath = index.groups.find((g) => g.scene === 'Bath');
const routes = {
  '/scripts/slow.script': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end(SCRIPT);
  },
};
// The bath's files are held back until the test has seen the game wait for them.
const heldBack = [];
let holding = true;
for (const file of bath.files) {
  const served = file.file || file.name;  // a picture is served as WebP where the build has it
  routes[`/assets/${served}`] = (req, res) => {
    const send = () => sendFile(res, path.join(webDir, 'assets', served));
    if (holding) heldBack.push(send);
    else send();
  };
}
function letTheBathFilesThrough() {
  holding = false;
  heldBack.splice(0).forEach((send) => send());
}

await testInNewBrowser('slow files', webDir, routes, async (browser, base) => {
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
  letTheBathFilesThrough();
  await page.waitForFunction(() => TwinDayPage.wanted().kind === 'finished', null, { timeout: 60000, polling: 100 });

  const trace = await page.evaluate(() => TwinDayPage.trace());
  assert.deepEqual(errors, [], 'no errors on the page');
  assert.deepEqual(trace.filter((e) => e.kind === 'scene').map((e) => e.name), ['MainMenu', 'Bath']);
  const logs = trace.filter((e) => e.kind === 'log').map((e) => e.text);
  assert.ok(logs.includes('SceneManager: Bath waits for its pictures and sounds'), 'the wait is logged');
  assert.deepEqual(logs.filter((t) => /placeholder|cannot decode|missing/.test(t)), [], 'nothing shown missing');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('progress')).display), 'none');
  await context.close();
  return `the bath waited ${DELAY_MS / 1000} s for its files and opened whole`;
});
