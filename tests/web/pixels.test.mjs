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
import fs from 'node:fs';
import path from 'node:path';
import { playScript, root, shotsDirFor, testInNewBrowser, withinSeconds } from './harness.mjs';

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

// ---- The photo as saved -----------------------------------------------------------
// The page opens at the photo scene; once it has stood still, a screenshot of the page,
// then the camera touched by a finger. The saved file and the screenshot are compared
// in the page, outside the buttons (hidden in the photo; two of them pulse) and the
// page's corner for the grown-ups: every
// colour within 2 levels of the screen's, and the photo opaque.
const VIEW = { width: 1024, height: 768 };
const CAMERA = { x: 945, y: 768 - 70 };  // the camera button's design point, on a 1024 × 768 page
// The buttons' boxes on that page (CSS pixels, top-left origin): Back; Camera and Home
// (the page's own corner over the game is added where it is).
const BUTTONS = [[55, 55, 195, 200], [880, 500, 1024, 768]];
const REFUSE_WEBGL2 = () => {
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return type === 'webgl2' ? null : original.call(this, type, ...rest);
  };
};
// name, init script, the WebGL version the game must draw with
const PHOTO_CASES = [
  ['WebGL 2: read back without waiting', null, 2],
  ['WebGL 2 refused: read back at once', REFUSE_WEBGL2, 1],
];

async function photoAsShown(browser, base, [name, initScript, webgl]) {
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: 1, hasTouch: true });
  if (initScript) await context.addInitScript(initScript);
  await context.addInitScript(() => localStorage.setItem('twinday-place', JSON.stringify({ scene: 'Lose', time: Date.now() })));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await withinSeconds(60, page.goto(`${base}/?trace=1`));
  await page.waitForFunction(() => TwinDayPage.state.scene === 'Lose', null, { timeout: 60000, polling: 50 });
  await page.waitForTimeout(1500);  // the scene has opened and stands still but for its buttons
  const drawnWith = await page.evaluate(() => (typeof WebGL2RenderingContext !== 'undefined' &&
    Module.ctx instanceof WebGL2RenderingContext ? 2 : 1));
  assert.equal(drawnWith, webgl, `${name}: the game draws with WebGL ${webgl}`);
  const shown = (await page.screenshot({ clip: { x: 0, y: 0, ...VIEW } })).toString('base64');
  const corner = await page.evaluate(() => {
    const box = document.getElementById('grownups').getBoundingClientRect();
    return [Math.floor(box.left), Math.floor(box.top), Math.ceil(box.right), Math.ceil(box.bottom)];
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...CAMERA, id: 1 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction(() => TwinDayPage.trace().some((e) => e.kind === 'capture'), null, { timeout: 30000, polling: 50 });
  const trace = await page.evaluate(() => TwinDayPage.trace());
  const captures = trace.filter((e) => e.kind === 'capture');
  assert.deepEqual(captures.map((e) => [e.path, e.width, e.height, e.ok]), [['/twinday/screeshot.png', VIEW.width, VIEW.height, true]],
    `${name}: the photo saved`);
  // Side by side in the shots folder, for a look when the check fails.
  const saved = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/twinday/screeshot.png'))));
  fs.writeFileSync(path.join(shotsDirFor(webDir), `photo-webgl${webgl}-saved.png`), saved);
  fs.writeFileSync(path.join(shotsDirFor(webDir), `photo-webgl${webgl}-shown.png`), Buffer.from(shown, 'base64'));
  const found = await page.evaluate(async ({ shownPng, buttons }) => {
    const pixelsOf = async (bytes) => {
      const bitmap = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
      const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const photo = await pixelsOf(FS.readFile('/twinday/screeshot.png'));
    const screen = await pixelsOf(Uint8Array.from(atob(shownPng), (c) => c.charCodeAt(0)));
    let worst = 0, off = 0, leastAlpha = 255, where = null;
    for (let y = 0; y < photo.height; y += 1) {
      for (let x = 0; x < photo.width; x += 1) {
        const i = (y * photo.width + x) * 4;
        leastAlpha = Math.min(leastAlpha, photo.data[i + 3]);
        if (buttons.some(([x0, y0, x1, y1]) => x >= x0 && x < x1 && y >= y0 && y < y1)) continue;
        const d = Math.max(...[0, 1, 2].map((c) => Math.abs(photo.data[i + c] - screen.data[i + c])));
        worst = Math.max(worst, d);
        if (d > 2 && !off++) where = [x, y];
      }
    }
    return { size: [photo.width, photo.height], worst, off, where, leastAlpha };
  }, { shownPng: shown, buttons: [...BUTTONS, corner] });
  assert.deepEqual(found.size, [VIEW.width, VIEW.height], `${name}: the photo at the view's size`);
  assert.equal(found.leastAlpha, 255, `${name}: the photo opaque`);
  assert.equal(found.off, 0, `${name}: ${found.off} pixels more than 2 levels off the screen (worst ${found.worst}, the first at ${found.where})`);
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
