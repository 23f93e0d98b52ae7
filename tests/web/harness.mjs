// What the browser tests share: a static server for the browser build on 127.0.0.1,
// Debian's Chromium launched as the tests need it (a new browser per run, a run played
// again when the renderer dies), and the automation script driven through the browser:
// each touch the script asks for is sent as a real touch event (a CDP session's
// Input.dispatchTouchEvent) and each `shot` is a screenshot of the real page.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// Where a test keeps its screenshots: the build folder it tests, so that a test run
// leaves the checkout as it found it. TWINDAY_SHOTS_DIR points them elsewhere
// (tools/refresh-web-pictures.sh sets it to docs/screenshots/web on purpose).
export function shotsDirFor(webDir) {
  const dir = process.env.TWINDAY_SHOTS_DIR || path.join(webDir, 'test-shots');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// ---- A static server for the build -------------------------------------------------
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.png': 'image/png', '.jpg': 'image/jpeg', '.webp': 'image/webp', '.mp3': 'audio/mpeg',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml' };

// Answers with the file at `target` (a path that exists), typed by its extension.
export function sendFile(res, target) {
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(target)] || 'application/octet-stream' });
  fs.createReadStream(target).pipe(res);
}

// Serves webDir; `routes` maps a path to a function (req, res) answering it instead
// (a script made by the test, say). Resolves to { server, base }.
export function serve(webDir, routes = {}) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    if (routes[url.pathname]) return routes[url.pathname](req, res);
    const file = path.join(webDir, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    const target = url.pathname === '/' ? path.join(webDir, 'index.html') : file;
    if (!target.startsWith(webDir) || !fs.existsSync(target) || fs.statSync(target).isDirectory()) {
      res.writeHead(404);
      return res.end();
    }
    sendFile(res, target);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1',
    () => resolve({ server, base: `http://127.0.0.1:${server.address().port}` })));
}

// ---- The browser -------------------------------------------------------------------
// Chromium 156 gives WebGL in headless mode through ANGLE's SwiftShader only. Each run
// gets a browser of its own: a second page in the same browser stalled its frames.
const CHROMIUM = {
  executablePath: process.env.TWINDAY_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
};
// `args`: Chromium switches beyond the usual ones (an unlimited frame rate, say).
export function launch(args = []) {
  return chromium.launch({ ...CHROMIUM, args: [...CHROMIUM.args, ...args] });
}

// A browser whose one context keeps a profile in a new folder: its pages are not
// incognito, as installing the game needs. run(context, reopen): reopen() closes the
// browser and opens it again on the same profile (as a tablet that threw the game away
// and opens it again) and resolves to the new context. The folder goes afterwards.
export async function withProfile(run, options = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'twinday-profile-'));
  let context = null;
  const open = async () => {
    context = await chromium.launchPersistentContext(dir, { ...CHROMIUM, ...options });
    return context;
  };
  const reopen = async () => {
    await context.close();
    return open();
  };
  try {
    await open();
    try {
      return await run(context, reopen);
    } finally {
      await context.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export async function withBrowser(run, args = []) {
  const browser = await launch(args);
  try {
    return await run(browser);
  } finally {
    await browser.close();
  }
}

// A page whose main thread no longer answers fails with this message instead of
// hanging the run.
export const NOT_ANSWERING = 'the page stopped answering';
export function withinSeconds(seconds, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${NOT_ANSWERING} for ${seconds} s`)), seconds * 1000);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Plays run(browser) in a new browser; a renderer that dies or stops answering on a
// loaded machine has the run played again in a new browser, said so, up to `attempts`
// times in all. Any other failure ends it at once. `open` makes the browser: withProfile
// for one with a profile (run then gets its context).
export async function inNewBrowser(name, run, attempts = 3, open = withBrowser) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await open(run);
    } catch (e) {
      const renderer = /has been closed|crashed/.test(String(e)) || String(e).includes(NOT_ANSWERING);
      if (!renderer || attempt === attempts) throw e;
      console.log(`  ${name}: ${String(e).split('\n')[0]}; again in a new browser (${attempt + 1} of ${attempts})`);
    }
  }
}

// A test of one run: serves webDir (with `routes`), plays run(browser, base) in a new
// browser and ends the process, with status 0 after "ok NAME: <the line run resolves
// to>" (run may print its own lines and resolve to nothing), 1 after "FAILED NAME: …".
// `open` as for inNewBrowser (withProfile: run(context, base, reopen)).
export async function testInNewBrowser(name, webDir, routes, run, open = withBrowser) {
  const { server, base } = await serve(webDir, routes);
  let failed = false;
  try {
    const said = await inNewBrowser(name, (browser, ...more) => run(browser, base, ...more), 3, open);
    if (said) console.log(`ok ${name}: ${said}`);
  } catch (e) {
    failed = true;
    console.log(`FAILED ${name}: ${e.stack || e}`);
  } finally {
    server.close();
  }
  process.exit(failed ? 1 : 0);
}

// ---- The script, a frame at a time ---------------------------------------------------
// The game's page (web/page.js) says what the script waits for: TwinDayPage.wanted().
// The driver asks from here, at a short interval, rather than from a promise inside the
// page: a page left with only an unanswered evaluation pending could stop its frames.
const POLL_MS = 15;
const STALL_SECONDS = 150;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The next thing the script waits for after the frame `after`.
export async function nextWanted(page, after) {
  const since = Date.now();
  let lastFrame = -1;
  let movedAt = Date.now();
  for (;;) {
    const w = await withinSeconds(STALL_SECONDS, page.evaluate(() => ({
      ...TwinDayPage.wanted(), status: TwinDayPage.state.status, ended: TwinDayPage.state.ended })));
    if (w.status === 'failed' || w.status === 'ended') return { kind: 'ended', status: w.ended };
    if (w.kind === 'finished' || ((w.kind === 'touch' || w.kind === 'shot') && w.frame > after)) return w;
    if (w.frame !== lastFrame) {
      lastFrame = w.frame;
      movedAt = Date.now();
    } else if (Date.now() - movedAt > STALL_SECONDS * 1000) {
      throw new Error(`${NOT_ANSWERING} for ${STALL_SECONDS} s (no frame after ${w.frame}, ` +
          `${Math.round((Date.now() - since) / 1000)} s since the last step)`);
    }
    await sleep(POLL_MS);
  }
}

const CDP_TYPES = ['touchStart', 'touchMove', 'touchEnd'];
async function sendTouch(cdp, wanted) {
  const point = { x: wanted.pageX, y: wanted.pageY, id: 1, radiusX: 4, radiusY: 4, force: 1 };
  await cdp.send('Input.dispatchTouchEvent', {
    type: CDP_TYPES[wanted.phase],
    touchPoints: wanted.phase === 2 ? [] : [point],
  });
}

// Plays the page's script to its end: touches through `cdp`, screenshots into `shots`
// (a folder), each line said with `name`. Resolves to the number of touches sent.
export async function playScript(page, cdp, shots, name) {
  let after = -1;
  let touches = 0;
  for (;;) {
    const w = await nextWanted(page, after);
    if (w.kind === 'finished') {
      if (w.error) throw new Error(`the script stopped: ${w.error}`);
      return touches;
    }
    if (w.kind === 'ended') throw new Error(`the game ended during the script (status ${w.status})`);
    after = w.frame;
    if (w.kind === 'touch') {
      await sendTouch(cdp, w);
      touches += 1;
    } else {
      console.log(`  ${name}: ${w.file} at frame ${w.frame}`);
      await page.screenshot({ path: path.join(shots, w.file) });
      await page.evaluate(() => TwinDayPage.release());
    }
  }
}
