// A page the system threw away comes back where the child was: the game is played to
// the bath, the browser closes and opens again on the same profile, and the game opens
// at the beginning of the bath with the menu's music playing. A place older than half
// an hour, the certificate (the day is over), a name that is no scene's or a record that
// cannot be read open the menu as before.
//
//   node return-to-scene.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when every case opened where it should.
import assert from 'node:assert/strict';
import path from 'node:path';
import { root, testInNewBrowser, withinSeconds, withProfile } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const PLACE_KEY = 'twinday-place';
const MINUTE = 60 * 1000;
const text = (body, type = 'text/plain') => (req, res) => {
  res.writeHead(200, { 'Content-Type': type });
  res.end(body);
};
const routes = {
  '/scripts/to-bath.script': text('wait 2.5\ntap @BT_Play_1_1-ipad.png\nwait 2\n'),
  '/blank.html': text('<!doctype html><title>elsewhere</title>', 'text/html'),  // the same site, not the game
};

// What the place kept in the browser is before the game opens again (`kept`: as the
// game left it), and where the game must open.
const cases = [
  { name: 'opened again at once', place: (kept) => JSON.stringify(kept), opens: 'Bath', music: ['play'] },
  { name: 'after 31 minutes', place: (kept) => JSON.stringify({ ...kept, time: kept.time - 31 * MINUTE }), opens: 'MainMenu' },
  { name: 'after 29 minutes', place: (kept) => JSON.stringify({ ...kept, time: Date.now() - 29 * MINUTE }), opens: 'Bath', music: ['play'] },
  { name: 'after the certificate', place: () => JSON.stringify({ scene: 'Certificate', time: Date.now() }), opens: 'MainMenu' },
  { name: 'bedtime', place: () => JSON.stringify({ scene: 'Sleep', time: Date.now() }), opens: 'Sleep', music: ['play'] },
  { name: 'no scene of that name', place: () => JSON.stringify({ scene: 'Attic', time: Date.now() }), opens: 'MainMenu',
    log: 'start scene: no scene is called "Attic"; the main menu opens' },
  { name: 'an unreadable record', place: () => '{"scene": "Bath", ', opens: 'MainMenu' },
];

async function firstScene(page) {
  await page.waitForFunction(() => TwinDayPage.state.scene !== null, null, { timeout: 60000, polling: 50 });
  return page.evaluate(() => TwinDayPage.trace());
}

await testInNewBrowser('return to the scene', webDir, routes, async (context, base, reopen) => {
  let page = context.pages()[0] || await context.newPage();
  await withinSeconds(60, page.goto(`${base}/?script=to-bath.script&trace=1`));
  await page.waitForFunction(() => TwinDayPage.state.scene === 'Bath', null, { timeout: 60000, polling: 50 });

  // The system throws the page away with the browser; the child opens the game again.
  context = await reopen();
  page = context.pages()[0] || await context.newPage();
  await withinSeconds(60, page.goto(`${base}/blank.html`));
  const kept = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), PLACE_KEY));
  assert.equal(kept.scene, 'Bath', 'the scene on show is kept');
  assert.ok(Math.abs(Date.now() - kept.time) < 5 * MINUTE, 'with the time it was on show');

  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const said = [];
  for (const c of cases) {
    await page.goto(`${base}/blank.html`);
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [PLACE_KEY, c.place(kept)]);
    await withinSeconds(60, page.goto(`${base}/?trace=1`));
    const trace = await firstScene(page);
    const scenes = trace.filter((e) => e.kind === 'scene').map((e) => e.name);
    const logs = trace.filter((e) => e.kind === 'log').map((e) => e.text);
    assert.equal(scenes[0], c.opens, `${c.name}: opens at ${c.opens}`);
    assert.deepEqual(logs.filter((t) => t.includes('waits for its pictures')), [], `${c.name}: its files were there`);
    if (c.music) {
      const music = trace.filter((e) => e.kind === 'music');
      assert.deepEqual(music.map((e) => e.op), c.music, `${c.name}: the menu's music`);
      assert.ok(music.every((e) => e.file === 'sound 2.mp3'));
    }
    if (c.log) assert.ok(logs.includes(c.log), `${c.name}: said in the log`);
    said.push(`${c.name} → ${scenes[0]}`);
  }
  assert.deepEqual(errors, [], 'no errors on the page');
  return said.join(', ');
}, (run) => withProfile(run, { viewport: { width: 1024, height: 768 }, hasTouch: true }));
