// The next scene is made ready while the child plays this one: besides its pictures, the
// game decodes its sound effects ahead, so that their first play in the scene decodes
// nothing. Seen from outside with a sound that cannot be decoded: the bath's water,
// served corrupt, has its one log line while the menu is still on show, before any touch
// (when the water plays, the game would only then find it out).
// The page is only read through a CDP session without a user gesture.
//
//   node ahead.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when it passed.
import assert from 'node:assert/strict';
import path from 'node:path';
import { askWithoutGesture, root, testInNewBrowser, withinSeconds } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const WATER = 'Water_1.mp3';  // the bath's running water (assets/manifest.tsv)
const routes = {
  [`/assets/${WATER}`]: (req, res) => {
    res.writeHead(200, { 'Content-Type': 'audio/mpeg' });
    res.end(Buffer.alloc(4096, 0x5a));
  },
};

await testInNewBrowser('ahead', webDir, routes, async (browser, base) => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const cdp = await context.newCDPSession(page);
  const ask = (expression) => askWithoutGesture(cdp, expression);
  await withinSeconds(60, page.goto(`${base}/?trace=1`));
  const found = `JSON.stringify({ scene: TwinDayPage.state.scene, lines: TwinDayPage.trace()
    .filter((e) => e.kind === 'log' && e.text.includes('${WATER}')).map((e) => e.text) })`;
  let seen = { lines: [] };
  await withinSeconds(60, (async () => {
    while (!seen.lines.length) {
      await new Promise((resolve) => setTimeout(resolve, 200));
      seen = JSON.parse(await ask(`typeof TwinDayPage === 'undefined' ? '{"lines":[]}' : ${found}`));
    }
  })());
  assert.equal(seen.scene, 'MainMenu', 'the bath\'s sound is decoded while the menu is on show');
  assert.equal(seen.lines.length, 1, `one line for the bad sound: ${seen.lines.join(' | ')}`);
  assert.match(seen.lines[0], /cannot decode the sound/);
  assert.deepEqual(errors, [], 'no errors on the page');
  await context.close();
  return `the bath's sounds decoded during the menu (${seen.lines[0]})`;
});
