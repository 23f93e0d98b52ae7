// Fingers and a mouse in a real browser, on the main menu: two fingers at once are two
// touches (each with its own moves and end), a mouse is one finger, and the game's sound
// plays once the page has been touched.
//
//   node input.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when every check passed.
import assert from 'node:assert/strict';
import path from 'node:path';
import { root, testInNewBrowser, withinSeconds } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
// Points on the menu's floor, clear of its buttons (page pixels of a 1024 x 768 page;
// the trace gives design points, origin bottom-left).
const LEFT = { x: 380, y: 700 };
const RIGHT = { x: 560, y: 700 };

function touches(trace) {
  return trace.filter((e) => e.kind === 'touch').map((e) => `${e.phase} ${Math.round(e.x)},${Math.round(e.y)}`);
}

async function until(page, condition, arg) {
  await page.waitForFunction(condition, arg, { timeout: 30000, polling: 50 });
}

await testInNewBrowser('input', webDir, {}, async (browser, base) => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await withinSeconds(60, page.goto(`${base}/?trace=1`));
  await until(page, () => TwinDayPage.figures.firstMenuFrameMs !== undefined);
  const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);

  const cdp = await context.newCDPSession(page);
  const point = (p, id) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 });
  const count = () => page.evaluate(() => TwinDayPage.trace().filter((e) => e.kind === 'touch').length);
  const before = await count();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point(LEFT, 1), point(RIGHT, 2)] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
    touchPoints: [point(LEFT, 1), point({ x: RIGHT.x + 40, y: RIGHT.y }, 2)] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await until(page, (n) => TwinDayPage.trace().filter((e) => e.kind === 'touch').length >= n, before + 5);
  await page.mouse.click(700, 700);
  await until(page, (n) => TwinDayPage.trace().filter((e) => e.kind === 'touch').length >= n, before + 7);
  await page.waitForTimeout(200);

  const seen = touches(await page.evaluate(() => TwinDayPage.trace())).slice(before);
  assert.deepEqual(seen.slice(0, 2).sort(), ['began 380,68', 'began 560,68'], 'two fingers, two touches');
  assert.deepEqual(seen.slice(2, 3), ['moved 600,68'], 'only the finger that moved');
  assert.deepEqual(seen.slice(3, 5).sort(), ['ended 380,68', 'ended 600,68'], 'both fingers lifted');
  assert.deepEqual(seen.slice(5), ['began 700,68', 'ended 700,68'], 'a mouse click is one finger');
  // Under automation the browser counts opening the page as a touch, so the sound may
  // start before one here; what is checked is that it plays once touched.
  assert.equal(await audio(), 'running', 'the sound plays');
  assert.deepEqual(errors, [], 'no errors on the page');
  await context.close();
  return 'two fingers are two touches, a mouse is one finger, the sound plays';
});
