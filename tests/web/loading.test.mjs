// The page while it loads on a slow mobile line (1.6 Mbit/s): the progress ring counts
// every byte the menu needs, so it advances while the game's code is still arriving
// instead of sitting full; the page shows the game's own colour (the manifest's), not
// black; the game's log lines reach the console at its debug level, not as warnings.
//
//   node loading.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when every check passed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { root, testInNewBrowser, withinSeconds } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const manifest = JSON.parse(fs.readFileSync(path.join(webDir, 'manifest.webmanifest'), 'utf8'));
const SLOW_LINE = { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 100000 };

// "#ffe6f1" as the browser computes it: "rgb(255, 230, 241)".
function rgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
}

await testInNewBrowser('loading', webDir, {}, async (browser, base) => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const errors = [];
  const consoleLevels = {};
  page.on('pageerror', (e) => errors.push(String(e)));
  const messages = { warning: [], debug: [] };
  page.on('console', (m) => {
    consoleLevels[m.type()] = (consoleLevels[m.type()] || 0) + 1;
    if (messages[m.type()]) messages[m.type()].push(m.text());
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', SLOW_LINE);
  // The code's download, as the network sees it: from its first bytes to its last.
  const code = { id: null, arriving: false, done: false };
  cdp.on('Network.requestWillBeSent', (e) => { if (e.request.url.endsWith('/twinday.wasm')) code.id = e.requestId; });
  cdp.on('Network.dataReceived', (e) => { if (e.requestId === code.id) code.arriving = true; });
  cdp.on('Network.loadingFinished', (e) => { if (e.requestId === code.id) code.done = true; });

  page.goto(`${base}/?trace=1`).catch(() => {});  // the load is watched below, not awaited
  const samples = [];  // the ring's share while the code arrives
  let background = null;
  await withinSeconds(120, (async () => {
    while (!code.done) {
      const share = await page.evaluate(() => (typeof TwinDayPage === 'undefined' ? null : TwinDayPage.state.progress))
        .catch(() => null);
      if (code.arriving && !code.done && share !== null) samples.push(share);
      if (background === null && share !== null) background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    await page.waitForFunction(() => TwinDayPage.figures.firstMenuFrameMs !== undefined, null, { timeout: 60000, polling: 100 });
  })());

  const shown = samples.map((s) => s.toFixed(2)).join(' ');
  console.log(`  the ring while the code arrived: ${shown}`);
  assert.ok(samples.length >= 5, `the ring was sampled while the code arrived (${samples.length} samples)`);
  assert.ok(samples.every((s) => s < 1), 'the ring is not full while the code is still arriving');
  assert.ok(samples.at(-1) - samples[0] > 0.3, 'the ring advances with the code');
  assert.ok(samples.every((s, i) => i === 0 || s >= samples[i - 1]), 'the ring never goes back');
  assert.equal(background, rgb(manifest.background_color), "the page shows the game's colour while it loads");
  // The game's log lines (the trace has them too) are debug lines, never warnings; the
  // browser's own notes (SDL's audio node is a deprecated kind) are not the game's.
  console.log(`  console while loading: ${JSON.stringify(consoleLevels)}`);
  const logs = (await page.evaluate(() => TwinDayPage.trace())).filter((e) => e.kind === 'log').map((e) => e.text);
  assert.ok(logs.length > 0, 'the game logged while it started');
  const on = (level) => logs.filter((text) => messages[level].some((m) => m.includes(text)));
  assert.deepEqual(on('warning'), [], "none of the game's log lines is a warning");
  assert.deepEqual(on('debug'), logs, "the game's log lines are on the console's debug level");
  assert.deepEqual(errors, [], 'no errors on the page');
  await context.close();
  return `the ring went from ${samples[0].toFixed(2)} to ${samples.at(-1).toFixed(2)} while the code arrived, ` +
    `on the game's colour, with no warnings`;
});
