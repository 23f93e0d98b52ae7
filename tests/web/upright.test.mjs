// Upright pages in a real browser. A phone held upright (390 x 844), where the landscape
// game would fill a fifth of the page, shows a picture of a device turning over the page
// and the game stands still (a touch reaches nothing) until the page is turned; turned
// (844 x 390) the picture goes, and Play pressed by a touch opens the bath. A tablet held
// upright (820 x 1180) plays letterboxed, the bars in the scene's own colour: the menu's,
// then the bath's.
//
//   node upright.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when every check passed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { askWithoutGesture, playScript, root, shotsDirFor, testInNewBrowser } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const shots = shotsDirFor(webDir);
const SCRIPTS = {
  phone: 'wait 2.5\ntap @BT_Play_1_1-ipad.png\nwait 1\n',
  tablet: 'wait 2.5\nshot upright-820x1180-MainMenu.png\ntap @BT_Play_1_1-ipad.png\nwait 2\nshot upright-820x1180-Bath.png\n',
};
const routes = Object.fromEntries(Object.entries(SCRIPTS).map(([name, text]) => [`/scripts/upright-${name}.script`,
  (req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end(text);
  }]));
// The bars' colours: the top rows of the menu's and the bathroom's backgrounds.
const MENU = [0xfe, 0xe5, 0xf0];
const BATH = [0xe9, 0xf8, 0xfd];
// Points in the bars above and below the game at 820 x 1180 (the game is 820 x 570 in
// the middle).
const IN_BARS = [[10, 10], [410, 200], [810, 1170], [410, 1000]];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const ask = askWithoutGesture;
async function until(cdp, expression, what, seconds = 60) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(50)) {
    if (await ask(cdp, expression)) return;
  }
  throw new Error(`${what}: not within ${seconds} s`);
}
const frame = (cdp) => ask(cdp, 'TwinDayPage.wanted().frame');
const turnShows = (cdp) => ask(cdp, "!document.getElementById('turn').hidden");
const touches = (cdp) => ask(cdp, "TwinDayPage.trace().filter((e) => e.kind === 'touch').length");
const scenes = (cdp) => ask(cdp, "TwinDayPage.trace().filter((e) => e.kind === 'scene').map((e) => e.name)");
// The browser says the page is hidden or shown (another app in front, then gone).
const visibility = (state) => `(() => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${state}' });
  document.dispatchEvent(new Event('visibilitychange'));
})()`;
async function tap(cdp, x, y) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// The colours of a screenshot (a PNG file) at `points`, read by the browser.
async function coloursIn(context, file, points) {
  const page = await context.newPage();
  const data = fs.readFileSync(file).toString('base64');
  const colours = await page.evaluate(async ([png, at]) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    return at.map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)));
  }, [data, points]);
  await page.close();
  return colours;
}
const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 2);

async function open(browser, base, size, script) {
  const context = await browser.newContext({ viewport: size, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${base}/?trace=1&script=upright-${script}.script&touches=page`);
  const cdp = await context.newCDPSession(page);
  await until(cdp, "TwinDayPage.state.status === 'running' && TwinDayPage.wanted().frame !== undefined", `${script}: the game runs`);
  return { context, page, cdp, errors };
}

await testInNewBrowser('upright', webDir, routes, async (browser, base) => {
  // A phone held upright: the picture, and a game that stands still.
  const phone = await open(browser, base, { width: 390, height: 844 }, 'phone');
  await until(phone.cdp, "!document.getElementById('turn').hidden", 'the turning picture');
  await sleep(1500);  // the device half turned
  await phone.page.screenshot({ path: path.join(shots, 'upright-390x844-turn.png') });
  const still = await frame(phone.cdp);
  await tap(phone.cdp, 195, 422);
  await tap(phone.cdp, 120, 500);
  await sleep(800);
  assert.equal(await frame(phone.cdp), still, 'the game stands still while the picture shows');
  assert.equal(await touches(phone.cdp), 0, 'a touch on the picture reaches nothing');
  // Hidden as well (another app in front), then turned: the picture goes, but the game
  // goes on only once the page shows again.
  await ask(phone.cdp, visibility('hidden'));
  await phone.page.setViewportSize({ width: 844, height: 390 });
  await until(phone.cdp, "document.getElementById('turn').hidden", 'the picture goes once turned', 5);
  await sleep(800);
  assert.equal(await frame(phone.cdp), still, 'a hidden page stands still, turned or not');
  await ask(phone.cdp, visibility('visible'));
  // Play pressed by a touch opens the bath.
  await playScript(phone.page, phone.cdp, shots, 'upright phone');
  assert.deepEqual(await scenes(phone.cdp), ['MainMenu', 'Bath'], 'turned, Play opens the bath');
  assert.equal(await turnShows(phone.cdp), false);
  assert.deepEqual(phone.errors, [], 'no errors on the phone page');
  await phone.context.close();

  // A tablet held upright: no picture, bars in the scene's colours.
  const tablet = await open(browser, base, { width: 820, height: 1180 }, 'tablet');
  assert.equal(await turnShows(tablet.cdp), false, 'no turning picture on an upright tablet');
  await playScript(tablet.page, tablet.cdp, shots, 'upright tablet');
  assert.deepEqual(await scenes(tablet.cdp), ['MainMenu', 'Bath'], 'Play pressed by a touch opens the bath');
  for (const [file, want] of [['upright-820x1180-MainMenu.png', MENU], ['upright-820x1180-Bath.png', BATH]]) {
    const colours = await coloursIn(tablet.context, path.join(shots, file), IN_BARS);
    assert.ok(colours.every((c) => near(c, want)), `${file}: the bars ${JSON.stringify(colours)}, not ${want}`);
  }
  assert.deepEqual(tablet.errors, [], 'no errors on the tablet page');
  await tablet.context.close();
  return 'an upright phone shows the turning picture and stands still until turned; an upright tablet has bars in the scene\'s colours';
});
