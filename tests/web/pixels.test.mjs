// Device pixels in a real browser: the canvas's backing store is its CSS size × the
// screen's devicePixelRatio (capped at the largest tablet screen's 2732 × 2048 pixels),
// after a resize and after a change of ratio (with a resize) too; a page on a screen with 1.5 screen
// pixels a design point or more fetches and shows the 2x pictures, any other page the
// plain ones; and at ratio 2 a touch still lands where the page shows the button.
// The photo the camera saves is the scene as the page showed it, pixel for pixel (the
// buttons left out), whether the game draws with WebGL 2 (read back without waiting) or
// with WebGL 1 (a page that refuses WebGL 2: read back at once).
//
//   node pixels.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when it passed.
import assert from 'node:assert/strict';
import path from 'node:path';
import { assertPhotoIsScreen, PHOTO_VIEW, photoAgainstScreen, playScript, REFUSE_WEBGL2, root, shotsDirFor, testInNewBrowser,
  withinSeconds } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
// Menu, Play, and the bath opens: Play is pressed by a real touch. The pictures at ratio
// 2 are those docs/performance.md sets beside the desktop's at 2048 × 1536.
const SCRIPT = 'wait 2.5\nshot ratio2-menu.png\ntap @BT_Play_1_1-ipad.png\nwait 2\nshot ratio2-bath.png\n';
const routes = {
  '/scripts/pixels.script': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end(SCRIPT);
  },
};

// name, CSS size, ratio, the backing store it must get, the 2x set or not
const CASES = [
  ['a plain screen', { width: 1024, height: 768 }, 1, [1024, 768], false],
  ['an iPad', { width: 1024, height: 768 }, 2, [2048, 1536], true],
  ['a phone at ratio 3', { width: 568, height: 320 }, 3, [1704, 960], false],
  ['ratio 3 past the cap', { width: 1024, height: 768 }, 3, [2731, 2048], true],
];

const backing = (page) => page.evaluate(() => [document.getElementById('canvas').width,
  document.getElementById('canvas').height]);
async function backingBecomes(page, want, what) {
  await page.waitForFunction((w) => {
    const c = document.getElementById('canvas');
    return c.width === w[0] && c.height === w[1];
  }, want, { timeout: 10000, polling: 50 }).catch(() => {});
  assert.deepEqual(await backing(page), want, what);
}

async function openAt(browser, base, size, ratio, query = '') {
  const context = await browser.newContext({ viewport: size, deviceScaleFactor: ratio, hasTouch: true });
  const page = await context.newPage();
  const pictures = [];
  page.on('request', (r) => {
    const m = /\/assets\/(.*\.(?:png|jpg|webp))$/.exec(new URL(r.url()).pathname);
    if (m) pictures.push(m[1]);
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await withinSeconds(60, page.goto(`${base}/?trace=1${query}`));
  await page.waitForFunction(() => TwinDayPage.figures.firstMenuFrameMs !== undefined || TwinDayPage.state.status === 'failed',
    null, { timeout: 60000, polling: 50 });
  return { context, page, pictures, errors };
}

// ---- The photo as saved (harness.mjs's photoAgainstScreen) ---------------------------
// name, init script, the WebGL version the game must draw with
const PHOTO_CASES = [
  ['WebGL 2: read back without waiting', null, 2],
  ['WebGL 2 refused: read back at once', REFUSE_WEBGL2, 1],
];
async function photoAsShown(browser, base, [name, initScript, webgl]) {
  const context = await browser.newContext({ viewport: PHOTO_VIEW, deviceScaleFactor: 1, hasTouch: true });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const cdp = await context.newCDPSession(page);
  const finger = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  const tab = {
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    screenshot: (options) => page.screenshot(options),
    press: async (x, y) => {
      await finger('touchStart', x, y);
      await finger('touchEnd');
    },
  };
  const found = await photoAgainstScreen(tab, base, path.join(shotsDirFor(webDir), `photo-webgl${webgl}`));
  assert.equal(found.webgl, webgl, `${name}: the game draws with WebGL ${webgl}`);
  assertPhotoIsScreen(found, name);
  assert.deepEqual(errors, [], `${name}: no errors on the page`);
  console.log(`  ${name}: the photo is the screen within ${found.worst} levels`);
  await context.close();
}

await testInNewBrowser('device pixels', webDir, routes, async (browser, base) => {
  for (const photoCase of PHOTO_CASES) await photoAsShown(browser, base, photoCase);
  for (const [name, size, ratio, want, sharp] of CASES) {
    const { context, page, pictures, errors } = await openAt(browser, base, size, ratio);
    await backingBecomes(page, want, `${name}: the backing store`);
    const game = await page.evaluate(() => [TwinDayPage.sharpPictures(), Module._twinday_picture_scale()]);
    assert.deepEqual(game, [sharp, sharp ? 2 : 1], `${name}: the page's and the game's picture set`);
    const sharpFetched = pictures.filter((p) => p.startsWith('2x/'));
    if (sharp) assert.ok(sharpFetched.length > 0 && sharpFetched.length === pictures.length - pictures.filter((p) =>
      !p.startsWith('2x/') && !pictures.includes(`2x/${p}`)).length, `${name}: 2x pictures fetched, no plain one beside its twin`);
    else assert.deepEqual(sharpFetched, [], `${name}: no 2x picture fetched`);
    const logs = (await page.evaluate(() => TwinDayPage.trace())).filter((e) => e.kind === 'log').map((e) => e.text);
    assert.deepEqual(logs.filter((t) => /placeholder|2x picture|missing|not found/.test(t)), [], `${name}: every picture shown`);
    assert.deepEqual(errors, [], `${name}: no errors on the page`);
    console.log(`  ${name}: ${size.width}x${size.height} at ${ratio}: ${want.join('x')}, ${sharp ? '2x' : '1x'} pictures`);
    await context.close();
  }

  // An iPad's page: resized, then moved to a screen of ratio 1 and back; a touch lands.
  const { context, page } = await openAt(browser, base, { width: 1024, height: 768 }, 2,
    '&script=pixels.script&touches=page');
  const cdp = await context.newCDPSession(page);
  await page.setViewportSize({ width: 800, height: 600 });
  await backingBecomes(page, [1600, 1200], 'after a resize');
  // Moved to a screen of ratio 1 and back. Headless Chromium tells a page of an emulated
  // ratio only together with a new size (no resolution query changes alone), so the size
  // changes too.
  for (const [ratio, width, height] of [[1, 700, 525], [2, 800, 600]]) {
    await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: false });
    await backingBecomes(page, [width * ratio, height * ratio], `after a change of ratio to ${ratio}`);
  }
  await cdp.send('Emulation.clearDeviceMetricsOverride');
  await page.setViewportSize({ width: 1024, height: 768 });  // the iPad again, for the pictures
  await backingBecomes(page, [2048, 1536], 'back at 1024 x 768');
  await playScript(page, cdp, shotsDirFor(webDir), 'device pixels');
  const scenes = (await page.evaluate(() => TwinDayPage.trace())).filter((e) => e.kind === 'scene').map((e) => e.name);
  assert.deepEqual(scenes, ['MainMenu', 'Bath'], 'Play pressed by a touch at ratio 2 opens the bath');
  await context.close();
  return 'the backing store follows the ratio (1, 2, 3, capped), a resize and a change of ratio; 2x pictures from 1.5 pixels a point; ' +
    'a touch lands at ratio 2; the photo is the screen with WebGL 2 and with WebGL 1';
});
