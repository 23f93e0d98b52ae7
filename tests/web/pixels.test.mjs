// Device pixels in a real browser: the canvas's backing store is its CSS size × the
// screen's devicePixelRatio (capped at the largest tablet screen's 2732 × 2048 pixels),
// after a resize and after a change of ratio (with a resize) too; a page on a screen with 1.5 screen
// pixels a design point or more fetches and shows the 2x pictures, any other page the
// plain ones; and at ratio 2 a touch still lands where the page shows the button.
// The photo the camera saves is the scene as the page showed it, pixel for pixel (the
// buttons left out), whether the game draws with WebGL 2 (read back without waiting) or
// with WebGL 1 (a page that refuses WebGL 2: read back at once).
// The pictures: of the menu's backgrounds drawn for each shape of view, a page fetches
// before the first frame only the one its view shows (the others after it); and where
// the browser's workers cannot draw (no OffscreenCanvas in them, older Safari) the page
// decodes and saves the day's pictures on its own thread, a corrupt picture and a
// corrupt photo file each giving the placeholder with one log line.
//
//   node pixels.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when it passed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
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

// name, CSS size, ratio, the backing store it must get, the 2x set or not, the splash
// background its view shows (scenes/MainMenu.h), the rooms' (scenes/Backgrounds.h)
const CASES = [
  ['a plain screen', { width: 1024, height: 768 }, 1, [1024, 768], false, 'BG_Splash_1_1-ipad', 'ipad'],
  ['an iPad', { width: 1024, height: 768 }, 2, [2048, 1536], true, 'BG_Splash_1_1-ipad', 'ipad'],
  ['a phone at ratio 3', { width: 568, height: 320 }, 3, [1704, 960], false, 'i_BG_Splash_1_1-hd', 'ipad'],
  ['ratio 3 past the cap', { width: 1024, height: 768 }, 3, [2731, 2048], true, 'BG_Splash_1_1-ipad', 'ipad'],
  ['a 16:10 screen', { width: 1280, height: 800 }, 1, [1280, 800], false, 'BG_Splash_1_1-wide', 'wide'],
];
// A picture of the bath no touch of the day lands on, served corrupt.
const CORRUPT = 'Pg_3_Charter_1_1-ipad';
const SPLASHES = /(?:^|\/)(BG_Splash_1_1-ipad|i_BG_Splash_1_1-hd|BG_Splash_1_1-wide)\.\w+$/;
// The rooms' backgrounds, drawn for each shape: the bath's is decoded ahead during the menu.
const ROOMS = /(?:Pg_\d_(?:Background|BG)_1_1|Certificate_Backdrop)-(ipad|wide)\./;
const BATHROOM = (shape) => `Pg_3_Background_1_1-${shape}.`;

const backing = (page) => page.evaluate(() => [document.getElementById('canvas').width,
  document.getElementById('canvas').height]);
async function backingBecomes(page, want, what) {
  await page.waitForFunction((w) => {
    const c = document.getElementById('canvas');
    return c.width === w[0] && c.height === w[1];
  }, want, { timeout: 10000, polling: 50 }).catch(() => {});
  assert.deepEqual(await backing(page), want, what);
}

// The page opened at a size and ratio; `splashes` gets the splash backgrounds it asked
// for, each with whether the menu had been drawn when it did. Those asked for before are
// held back until then (a page that waited for one would never draw its menu).
async function openAt(browser, base, size, ratio, query = '') {
  const context = await browser.newContext({ viewport: size, deviceScaleFactor: ratio, hasTouch: true });
  const page = await context.newPage();
  const pictures = [];
  page.on('request', (r) => {
    const m = /\/assets\/(.*\.(?:png|jpg|webp))$/.exec(new URL(r.url()).pathname);
    if (m) pictures.push(m[1]);
  });
  const splashes = [];
  let menuDrawn;
  const menu = new Promise((resolve) => { menuDrawn = resolve; });
  await page.route(SPLASHES, async (route) => {
    const name = SPLASHES.exec(new URL(route.request().url()).pathname)[1];
    const drawn = await page.evaluate(() => TwinDayPage.figures.firstMenuFrameMs !== undefined).catch(() => false);
    splashes.push([name, drawn]);
    if (splashes.filter(([, after]) => !after).length > 1) await menu;
    await route.continue();
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await withinSeconds(60, page.goto(`${base}/?trace=1${query}`));
  await page.waitForFunction(() => TwinDayPage.figures.firstMenuFrameMs !== undefined || TwinDayPage.state.status === 'failed',
    null, { timeout: 60000, polling: 50 });
  menuDrawn();
  return { context, page, pictures, splashes, errors };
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
  for (const [name, size, ratio, want, sharp, splash, room] of CASES) {
    const { context, page, pictures, splashes, errors } = await openAt(browser, base, size, ratio);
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
    await page.waitForFunction(() => TwinDayPage.state.status === 'running', null, { timeout: 5000 });
    await withinSeconds(30, (async () => { while (splashes.length < 3) await new Promise((r) => setTimeout(r, 100)); })());
    assert.deepEqual(splashes.filter(([, after]) => !after).map(([n]) => n), [splash],
      `${name}: before the first frame only the splash its view shows (the others after it)`);
    await page.waitForFunction((p) => TwinDayPage.picturesDecoded().some((n) => n.includes(p)), BATHROOM(room),
      { timeout: 30000, polling: 100 }).catch(() => {});
    const rooms = (await page.evaluate(() => TwinDayPage.picturesDecoded())).filter((n) => ROOMS.test(n));
    assert.ok(rooms.some((n) => n.includes(BATHROOM(room))) && rooms.every((n) => ROOMS.exec(n)[1] === room),
      `${name}: of the rooms' backgrounds only those the view shows decoded (${rooms.join(', ')})`);
    console.log(`  ${name}: ${size.width}x${size.height} at ${ratio}: ${want.join('x')}, ${sharp ? '2x' : '1x'} pictures, ` +
      `${splash} before the first frame, the rooms' ${room} backgrounds only`);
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

  // Workers that cannot draw: the day by its shortest way through every scene to its
  // pictures (tests/scripts/to-the-pictures.script); the bath's shelf served corrupt, and the photo file made corrupt once the page has saved it
  // (the certificate then reads it back from the game's folder).
  {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    const notes = [];
    page.on('console', (m) => notes.push(m.text()));
    const decoder = `delete self.OffscreenCanvas;\n${fs.readFileSync(path.join(webDir, 'decoder.js'), 'utf8')}`;
    await page.route(/\/decoder\.js$/, (route) => route.fulfill({ contentType: 'text/javascript', body: decoder }));
    await page.route(new RegExp(`/assets/${CORRUPT}\\.webp$`), (route) =>
      route.fulfill({ contentType: 'image/webp', body: 'RIFF\0\0\0\0WEBPVP8 not a picture' }));
    await page.addInitScript(() => {
      const spoil = setInterval(() => {
        if (typeof FS === 'undefined' || !FS.rename || !TwinDayContract) return;
        clearInterval(spoil);
        const rename = FS.rename;
        let photo = true;
        FS.rename = (from, to) => {
          rename(from, to);
          if (photo && to === TwinDayContract.paths.capture) {
            photo = false;
            setTimeout(() => FS.writeFile(to, new TextEncoder().encode('\x89PNG\r\n\x1a\n not a picture')), 0);
          }
        };
      }, 5);
    });
    await withinSeconds(60, page.goto(`${base}/?script=to-the-pictures.script&trace=1`));
    await page.waitForFunction(() => TwinDayPage.state.status !== 'loading' &&
      (TwinDayPage.state.status !== 'running' || TwinDayPage.wanted().kind === 'finished'), null, { timeout: 240000, polling: 200 });
    const trace = await page.evaluate(() => TwinDayPage.trace());
    assert.equal((await page.evaluate(() => TwinDayPage.wanted())).error, '', 'the day played to its end');
    const scenes = trace.filter((e) => e.kind === 'scene').map((e) => e.name);
    assert.deepEqual(scenes, ['MainMenu', 'Bath', 'Dressup', 'Eat', 'Play', 'Sleep', 'Lose', 'Certificate', 'MainMenu'],
      'the day in its order');
    // Up to the menu at the end of the day (which has the bath's pictures made ahead again).
    const day = trace.slice(0, trace.findLastIndex((e) => e.kind === 'scene'));
    const logs = day.filter((e) => e.kind === 'log').map((e) => e.text);
    const bad = logs.filter((t) => /placeholder|cannot|missing|not found|not decoded/.test(t));
    assert.equal(bad.length, 2, `a placeholder for each corrupt file, nothing else: ${JSON.stringify(bad)}`);
    assert.match(bad[0], new RegExp(`${CORRUPT}\\.png .*the browser cannot decode it.*placeholder`), 'the corrupt picture, said once');
    assert.match(bad[1], /Certificate: cannot read the photo .*the browser cannot decode it/, `the corrupt photo, said once: ${bad[1]}`);
    assert.equal(trace.filter((e) => e.kind === 'capture' && e.ok).length, 2, 'the photo and the certificate saved by the page');
    assert.ok(notes.some((t) => t.includes("decoded on the page's thread")), "the page did the pictures' work on its thread");
    assert.deepEqual(errors, [], 'no errors on the page');
    await context.close();
  }
  return 'the backing store follows the ratio (1, 2, 3, capped), a resize and a change of ratio; 2x pictures from 1.5 pixels a point; ' +
    'a touch lands at ratio 2; the photo is the screen with WebGL 2 and with WebGL 1; only the view\'s splash before the first frame; ' +
    'pictures decoded and saved on the page\'s thread';
});
