// The album and the grown-ups' corner in a real browser (Debian's Chromium, as the
// whole-day test runs it), all in one browser profile:
//   1. a day with the sound switched off on the menu, by the shortest way to its
//      pictures (Next through the scenes): the photo and the saved certificate go
//      into the album, each with its date and what it is;
//   2. a reload finds both kept, and the sound still off (the menu shows the sound-off
//      button, which the next script taps);
//   3. the corner opens only with a press held for two seconds (touch and mouse; taps
//      and short presses do nothing), keeps the game's touches while open, downloads a
//      picture whose bytes are the stored ones and deletes one after its confirmation;
//   4. storage refused (the album's store throws QuotaExceededError, the database
//      cannot be opened or is blocked): the day's certificate says "Photo not saved",
//      the host reports each failure, what the album kept before is still there, and
//      the pictures the game then kept itself are in the corner to be saved.
// Pictures of the open corner: <shots folder>/album-<size>.png (harness.mjs's shotsDirFor).
//
//   node album.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { root, shotsDirFor, testInNewBrowser, withinSeconds } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const shotsDir = shotsDirFor(webDir);
const POLL = { polling: 100 };

// The day's two pictures by the shortest way (tests/scripts/to-the-pictures.script),
// with the sound switched off on the menu before Play.
const picturesDay = fs.readFileSync(path.join(root, 'tests/scripts/to-the-pictures.script'), 'utf8');
const PLAY = 'tap @BT_Play_1_1-ipad.png';
assert.ok(picturesDay.includes(PLAY), 'the script starts with Play on the menu');
const soundOffDay = picturesDay.replace(PLAY, `tap @BT_Sound_On_1_1-ipad.png\nwait 0.5\n${PLAY}`);
// After a reload: the menu must show the sound-off button (the tap fails otherwise).
const soundBack = 'wait 1\ntap @BT_Sound_Off_1_2-ipad.png\nwait 0.5\n';

// Refusals, switched by window.twindayRefuse (set from the address's #refuse=KIND
// before the page's scripts run, or later by the test). Only the album's database is
// refused; the game's own folder (IndexedDB too) keeps working.
const REFUSALS = `(() => {
  const kind = /#refuse=(\\w+)/.exec(location.hash);
  window.twindayRefuse = kind ? kind[1] : null;
  const add = IDBObjectStore.prototype.add;
  IDBObjectStore.prototype.add = function (...args) {
    if (this.name === 'photos' && window.twindayRefuse === 'full') {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    return add.apply(this, args);
  };
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (name, ...rest) {
    if (name === 'twinday-photos' && window.twindayRefuse === 'denied') {
      throw new DOMException('The page may not use IndexedDB.', 'SecurityError');
    }
    if (name === 'twinday-photos' && window.twindayRefuse === 'blocked') {
      const request = {};
      setTimeout(() => request.onblocked && request.onblocked(new Event('blocked')), 10);
      return request;
    }
    return open.call(this, name, ...rest);
  };
})();`;

// ---- Helpers on the page -------------------------------------------------------------
async function playToEnd(page, url) {
  await withinSeconds(150, page.goto(url));
  await page.waitForFunction(() => TwinDayPage.state.status !== 'loading' &&
      (TwinDayPage.state.status !== 'running' || TwinDayPage.wanted().kind === 'finished'), null,
  { timeout: 240000, ...POLL });
  const end = await page.evaluate(() => ({ status: TwinDayPage.state.status, wanted: TwinDayPage.wanted() }));
  assert.equal(end.status, 'running', 'the game still runs at the end of the script');
  assert.equal(end.wanted.error, '', 'the script played to its end');
}

const trace = (page, kind) => page.evaluate((k) => TwinDayPage.trace().filter((e) => e.kind === k), kind);
const album = (page) => page.evaluate(async () => (await TwinDayHost.photos()).map((p) =>
  ({ name: p.name, bytes: Array.from(p.bytes), taken: p.taken && p.taken.toISOString(), kind: p.kind })));
const hostAnswers = async (page) => (await trace(page, 'host-did')).filter((e) => e.method === 'TakeCamera');
const isOpen = (page) => page.evaluate(() => TwinDayAlbum.isOpen());

async function cornerCentre(page) {
  const box = await page.locator('#grownups').boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Presses the corner for `ms` with a finger (through the browser's touch input) or the
// mouse; says whether the panel opened.
async function press(page, cdp, device, ms) {
  const at = await cornerCentre(page);
  if (device === 'touch') {
    const point = { x: at.x, y: at.y, id: 1, radiusX: 4, radiusY: 4, force: 1 };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await page.waitForTimeout(ms);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  } else {
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.waitForTimeout(ms);
    await page.mouse.up();
  }
  await page.waitForTimeout(300);
  return isOpen(page);
}

// ---- The run -------------------------------------------------------------------------
async function albumRun(browser, base) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true, acceptDownloads: true });
  await context.addInitScript(REFUSALS);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('dialog', (d) => d.accept());  // the game's message box
  const cdp = await context.newCDPSession(page);

  // 1. The day, the sound off: the photo and the certificate in the album.
  const dayStarted = new Date();
  await playToEnd(page, `${base}/?script=sound-off-day.script&trace=1`);
  await page.waitForFunction(() => TwinDayPage.trace().filter((e) => e.kind === 'host-did' &&
      e.method === 'TakeCamera').length === 2, null, { timeout: 30000, ...POLL });
  assert.deepEqual((await trace(page, 'message')).map((e) => e.text), ['Photo saved SuccessFull']);
  const kept = await album(page);
  assert.deepEqual(kept.map((p) => p.kind), ['photo', 'certificate'], 'the photo, then the certificate');
  for (const p of kept) {
    const taken = new Date(p.taken);
    assert.ok(taken >= new Date(dayStarted.getTime() - 1000) && taken <= new Date(), `${p.name} is dated during the day`);
  }
  console.log(`ok the day kept ${kept.map((p) => `${p.name} (${p.kind})`).join(' and ')}`);

  // 2. A reload: the album and the sound setting are kept.
  await playToEnd(page, `${base}/?script=sound-back.script&trace=1`);
  assert.deepEqual((await trace(page, 'music')).map((e) => e.op), ['play', 'pause', 'resume'],
    'the menu starts silent, and the sound button turns it on');
  assert.deepEqual(await album(page), kept, 'the album after a reload');
  console.log('ok after a reload: the sound still off and both pictures kept');

  // 3. The corner: only a held press opens it.
  const PRESSES = [
    { device: 'touch', ms: 60, opens: false },
    { device: 'mouse', ms: 60, opens: false },
    { device: 'touch', ms: 1000, opens: false },
    { device: 'mouse', ms: 1200, opens: false },
    { device: 'touch', ms: 2400, opens: true },
    { device: 'mouse', ms: 2400, opens: true },
  ];
  for (const p of PRESSES) {
    const touchesBefore = (await trace(page, 'touch')).length;
    assert.equal(await press(page, cdp, p.device, p.ms), p.opens, `${p.device} pressed for ${p.ms} ms`);
    assert.equal((await trace(page, 'touch')).length, touchesBefore, 'a press on the corner is not a touch in the game');
    if (p.opens) {
      // The game gets no touch while the panel is open; closing gives it back.
      const before = (await trace(page, 'touch')).length;
      const point = { x: 300, y: 400, id: 1, radiusX: 4, radiusY: 4, force: 1 };
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await page.mouse.click(300, 400);
      await page.waitForTimeout(300);
      assert.equal((await trace(page, 'touch')).length, before, 'no touch reaches the game under the panel');
      await page.click('#album .album-close');
      assert.equal(await isOpen(page), false, 'the close button closes the panel');
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await page.waitForFunction((n) => TwinDayPage.trace().filter((e) => e.kind === 'touch').length >= n + 2,
        before, { timeout: 5000, ...POLL });
    }
  }
  // Half-way through a hold the ring is partly filled and the panel still shut.
  const at = await cornerCentre(page);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.waitForTimeout(900);
  const held = await page.evaluate(() => Number(document.getElementById('grownups').dataset.held));
  assert.ok(held > 0 && held < 1 && !(await isOpen(page)), `the ring partly filled while held (${held})`);
  await page.mouse.up();
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => Number(document.getElementById('grownups').dataset.held)), 0, 'let go: the ring empties');
  console.log('ok the corner opens only after a two-second press, by touch or mouse, and keeps the game\'s touches');

  // The panel lists both, newest first, with their dates.
  assert.equal(await press(page, cdp, 'touch', 2400), true);
  await page.waitForFunction((n) => document.querySelectorAll('#album .album-item').length === n, kept.length, { timeout: 5000, ...POLL });
  const listed = await page.$$eval('#album .album-item', (items) => items.map((li) => ({
    name: li.dataset.name, taken: li.querySelector('time').getAttribute('datetime'),
    kind: li.querySelector('.album-kind').textContent, link: li.querySelector('a.album-save').getAttribute('download') })));
  assert.deepEqual(listed, kept.slice().reverse().map((p) => ({ name: p.name, taken: p.taken,
    kind: p.kind === 'photo' ? 'Photo' : 'Certificate', link: p.name })));
  await page.waitForFunction(() => [...document.querySelectorAll('#album .album-thumb')].every((i) => i.complete && i.naturalWidth > 0),
    null, { timeout: 5000, ...POLL });
  for (const size of [{ width: 1024, height: 768 }, { width: 568, height: 320 }, { width: 390, height: 844 }]) {
    await page.setViewportSize(size);
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(shotsDir, `album-${size.width}x${size.height}.png`) });
  }
  await page.setViewportSize({ width: 1024, height: 768 });

  // Download each: the bytes stored.
  for (const p of kept) {
    const item = page.locator(`#album .album-item[data-name="${p.name}"]`);
    const [download] = await Promise.all([page.waitForEvent('download'), item.locator('a.album-save').click()]);
    assert.equal(download.suggestedFilename(), p.name);
    assert.deepEqual(Array.from(fs.readFileSync(await download.path())), p.bytes, `${p.name} downloads as stored`);
  }
  console.log('ok the corner lists both with their dates and downloads each as stored');

  // Delete the photo: asked again in the panel; "No" keeps it, "Yes" deletes it only.
  const photo = page.locator(`#album .album-item[data-name="${kept[0].name}"]`);
  await photo.locator('.album-delete').click();
  assert.equal(await photo.locator('.album-confirm').isVisible(), true, 'delete asks first');
  await photo.locator('.album-no').click();
  assert.equal((await album(page)).length, 2, '"No" deletes nothing');
  await photo.locator('.album-delete').click();
  await photo.locator('.album-yes').click();
  await page.waitForFunction(() => document.querySelectorAll('#album .album-item').length === 1, null, { timeout: 5000, ...POLL });
  assert.deepEqual(await album(page), kept.slice(1), 'only the photo is gone');
  await page.click('#album .album-close');
  console.log('ok delete asks inside the panel and removes that picture only');

  // 4. Storage refused: the day's certificate says so, and the album keeps what it had.
  const before = await album(page);
  await playToEnd(page, `${base}/?script=sound-off-day.script&trace=1#refuse=full`);
  await page.waitForFunction(() => TwinDayPage.trace().filter((e) => e.kind === 'host-did' &&
      e.method === 'TakeCamera').length === 2, null, { timeout: 30000, ...POLL });
  assert.deepEqual((await trace(page, 'message')).map((e) => e.text), ['Photo not saved']);
  for (const e of await hostAnswers(page)) assert.match(e.detail, /^failed: QuotaExceededError/);
  const leftInGame = await page.evaluate(() => FS.readdir('/twinday/photos').filter((f) => f.endsWith('.png')));
  assert.equal(leftInGame.length, 2, 'the game keeps both pictures itself');
  assert.deepEqual(await album(page), before, 'the album after a refused day');
  // The corner lists the game's copies beside the album and saves them too.
  assert.equal(await press(page, cdp, 'mouse', 2400), true);
  await page.waitForFunction((n) => document.querySelectorAll('#album .album-item').length === n,
    before.length + leftInGame.length, { timeout: 5000, ...POLL });
  const copy = page.locator(`#album .album-item[data-in-game][data-name="${leftInGame[0]}"]`);
  const [download] = await Promise.all([page.waitForEvent('download'), copy.locator('a.album-save').click()]);
  assert.deepEqual(Array.from(fs.readFileSync(await download.path())),
    await page.evaluate((f) => Array.from(FS.readFile(`/twinday/photos/${f}`)), leftInGame[0]), 'the game\'s copy downloads whole');
  await page.click('#album .album-close');

  // The other refusals, straight to the host with a picture in the capture file.
  const REFUSED = [
    { refuse: 'full', detail: /^failed: QuotaExceededError/ },
    { refuse: 'denied', detail: /^failed: SecurityError/ },
    { refuse: 'blocked', detail: /^failed: .*blocked/ },
  ];
  for (const r of REFUSED) {
    const answered = (await hostAnswers(page)).length;
    await page.evaluate((kind) => {
      window.twindayRefuse = kind;
      FS.writeFile('/twinday/screeshot.png', FS.readFile(`/twinday/photos/${FS.readdir('/twinday/photos').find((f) => f.endsWith('.png'))}`));
      TwinDayHost.call('TakeCamera');
    }, r.refuse);
    await page.waitForFunction((n) => TwinDayPage.trace().filter((e) => e.kind === 'host-did' && e.method === 'TakeCamera').length > n,
      answered, { timeout: 10000, ...POLL });
    assert.match((await hostAnswers(page)).at(-1).detail, r.detail, r.refuse);
  }
  await page.evaluate(() => { window.twindayRefuse = null; });
  assert.deepEqual(await album(page), before, 'the album after every refusal');
  assert.deepEqual(errors, [], 'no errors on the page');
  console.log('ok storage refused: "Photo not saved", each refusal reported, nothing kept before is lost');
  await context.close();
}

await testInNewBrowser('album', webDir, {
  '/scripts/sound-off-day.script': (req, res) => res.end(soundOffDay),
  '/scripts/sound-back.script': (req, res) => res.end(soundBack),
}, albumRun);
