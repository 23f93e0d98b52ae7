// Every host call in the browser: the page plays tests/scripts/host-calls.script (each
// touch a real touch event through the browser), which presses every button that asks
// the host for something, and the trace is held to app/host-calls.json by the same
// check as the desktop's (tests/host/host_calls_test.py): each call asked, answered by
// web/host.js and answered as its row says.
//
//   node host-calls.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when every call was made and answered.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { playScript, root, shotsDirFor, testInNewBrowser, withinSeconds } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));

await testInNewBrowser('host calls', webDir, {}, async (browser, base) => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const cdp = await context.newCDPSession(page);
  await withinSeconds(150, page.goto(`${base}/?script=host-calls.script&trace=1&touches=page`));
  await playScript(page, cdp, shotsDirFor(webDir), 'host calls');
  // The album keeps the photos asynchronously: wait for its two answers.
  await page.waitForFunction(() => TwinDayPage.trace().filter((e) => e.kind === 'host-did' &&
      e.method === 'TakeCamera').length === 2, null, { timeout: 20000, polling: 100 });
  const trace = await page.evaluate(() => TwinDayPage.trace());
  if (errors.length) throw new Error(`errors on the page: ${errors.join('; ')}`);

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'twinday-host-calls-'));
  try {
    const file = path.join(dir, 'trace.jsonl');
    fs.writeFileSync(file, trace.map((e) => JSON.stringify(e)).join('\n'));
    try {
      return execFileSync('python3', ['-B', path.join(root, 'tests/host/host_calls_test.py'), 'browser', file],
        { encoding: 'utf8' }).trim().replace(/^ok browser: /, '');
    } catch (e) {
      throw new Error(`the host calls in the browser:\n${e.stdout}${e.stderr}`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
