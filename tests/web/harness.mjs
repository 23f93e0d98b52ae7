// What the browser tests share: a static server for the browser build on 127.0.0.1,
// Debian's Chromium launched as the tests need it (a new browser per run, a run played
// again when the renderer dies), WebKit and Firefox with the display and sound server
// each needs, and the automation script driven through the browser:
// each touch the script asks for is sent as a real touch event (a CDP session's
// Input.dispatchTouchEvent) and each `shot` is a screenshot of the real page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { spawn } from 'node:child_process';
import net from 'node:net';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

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
// (a script made by the test, say); routes['*'], when given, sees every request first
// and answers it when it returns true. Resolves to { server, base }.
export function serve(webDir, routes = {}) {
  const server = http.createServer((req, res) => {
    if (routes['*'] && routes['*'](req, res)) return;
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

// ---- WebKit and Gecko ----------------------------------------------------------------
// Both need an X display (WebKit to run at all, Firefox for WebGL) and Firefox a sound
// server (else its audio never resumes). Each run starts its own and stops it after:
// Xvfb on a free display number it picks itself (-displayfd), PulseAudio with a null
// sink on a socket in a new folder.
// Waits for ready (a promise) unless the child fails to start or ends first.
function started(child, what, ready) {
  const ended = new Promise((resolve, reject) => {
    child.once('error', (e) => reject(new Error(`${what} cannot start: ${e.message}`)));
    child.once('exit', (code) => reject(new Error(`${what} ended at start (status ${code})`)));
  });
  ended.catch(() => {});
  return Promise.race([ready, ended]);
}
// Whatever the run started goes with it, even when the run itself is ended by a signal.
const children = new Set();
process.on('exit', () => children.forEach((child) => child.kill('SIGTERM')));
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));
function track(child) {
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
}
function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const gone = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  return gone;
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// run(display) with an Xvfb of its own (display = ':N').
export async function withDisplay(run) {
  const xvfb = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] }));
  try {
    const number = await started(xvfb, 'Xvfb', withinSeconds(20, new Promise((resolve) => {
      let text = '';
      xvfb.stdio[3].on('data', (d) => {
        text += d;
        if (text.includes('\n')) resolve(text.trim());
      });
    })));
    return await run(`:${number}`);
  } finally {
    await stop(xvfb);
  }
}

// run(env) with a PulseAudio null sink of its own; env points a browser at it.
export async function withSoundServer(run) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'twinday-pulse-'));
  const socket = path.join(dir, 'native');
  const env = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: dir };
  const pulse = track(spawn('pulseaudio', ['--daemonize=no', '-n', '--exit-idle-time=-1', '--use-pid-file=no',
    '--disable-shm', '--load=module-null-sink', `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`],
  { env, stdio: 'ignore' }));
  try {
    await started(pulse, 'pulseaudio', (async () => {
      for (let i = 0; !fs.existsSync(socket); i += 1) {
        if (i === 200) throw new Error('pulseaudio made no socket within 10 s');
        await sleep(50);
      }
    })());
    return await run({ PULSE_SERVER: `unix:${socket}` });
  } finally {
    await stop(pulse);
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A native dialog is a fault here: the game shows its messages itself (and WebKit's
// driver dies on an alert).
const DIALOG = 'a native dialog was shown';

// Firefox ESR through puppeteer-core over WebDriver BiDi (no browser downloaded):
// run(browser) with a browser of a profile of its own (not private). newFirefoxPage
// gives a page whose native dialogs are noted in page.dialogs.
async function withFirefox(run) {
  return withDisplay((display) => withSoundServer(async (sound) => {
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: process.env.TWINDAY_FIREFOX || '/usr/bin/firefox-esr', headless: true,
      env: { ...process.env, DISPLAY: display, ...sound },
      extraPrefsFirefox: { 'media.autoplay.default': 0 },
    });
    try {
      return await run(browser);
    } finally {
      await browser.close();
    }
  }));
}
async function newFirefoxPage(browser, viewport) {
  const page = await browser.newPage();
  page.dialogs = [];
  page.on('dialog', (d) => {
    page.dialogs.push(`${d.type()}: ${d.message()}`);
    d.dismiss().catch(() => {});
  });
  await page.setViewport(viewport);
  return page;
}
// The touch the script wants, as a real touch event of Firefox's touchscreen.
function firefoxTouch(page) {
  const phases = [(w) => page.touchscreen.touchStart(w.pageX, w.pageY),
    (w) => page.touchscreen.touchMove(w.pageX, w.pageY), () => page.touchscreen.touchEnd()];
  return (w) => phases[w.phase](w);
}

// WebKit: Debian's WebKitWebDriver driving MiniBrowser --automation, spoken to in plain
// WebDriver over HTTP from here (no second language or client library for the tests).
// Its sessions are private (ephemeral storage). run(wk) gets goto(url), url(),
// evaluate(fn, arg), setWindow(width, height), mouse(x, y, holdMs) and screenshot(file);
// any command that meets a native dialog fails.
function miniBrowser() {
  if (process.env.TWINDAY_MINIBROWSER) return process.env.TWINDAY_MINIBROWSER;
  const found = fs.readdirSync('/usr/lib').map((d) => `/usr/lib/${d}/webkit2gtk-4.1/MiniBrowser`).find((f) => fs.existsSync(f));
  if (!found) throw new Error('no MiniBrowser in /usr/lib/*/webkit2gtk-4.1/ (Debian\'s webkit2gtk-driver installs it)');
  return found;
}
function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}
async function withWebKit(run) {
  return withDisplay(async (display) => {
    const port = await freePort();
    const driver = track(spawn(process.env.TWINDAY_WEBKITDRIVER || 'WebKitWebDriver', [`--port=${port}`],
      { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' }));
    try {
      const call = async (method, where, body) => {
        const r = await fetch(`http://127.0.0.1:${port}${where}`, { method,
          headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body) });
        const answer = await r.json();
        if (answer.value && answer.value.error) {
          const dialog = answer.value.error === 'unexpected alert open' ? `${DIALOG}: ` : '';
          throw new Error(`WebKit: ${dialog}${answer.value.error}: ${answer.value.message}`);
        }
        return answer.value;
      };
      // The driver takes a moment to listen.
      await started(driver, 'WebKitWebDriver', (async () => {
        for (let i = 0; !(await call('GET', '/status').catch(() => null)); i += 1) {
          if (i === 100) throw new Error('WebKitWebDriver did not answer within 10 s');
          await sleep(100);
        }
      })());
      const session = await call('POST', '/session', { capabilities: { alwaysMatch: {
        'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
        unhandledPromptBehavior: 'ignore' } } });
      const s = `/session/${session.sessionId}`;
      try {
        await call('POST', `${s}/timeouts`, { script: 180000, pageLoad: 120000 });
        const wk = {
          goto: (url) => call('POST', `${s}/url`, { url }),
          url: () => call('GET', `${s}/url`),
          async evaluate(fn, arg) {
            const answer = await call('POST', `${s}/execute/async`, { args: [arg === undefined ? null : arg], script:
              `const done = arguments[arguments.length - 1];
               Promise.resolve().then(() => (${fn})(arguments[0]))
                 .then((value) => done({ value }), (e) => done({ thrown: String(e && e.stack || e) }));` });
            if (!answer) {
              // No answer: the page went, or a dialog stopped it.
              const dialog = await call('GET', `${s}/alert/text`).then((text) => `${DIALOG}: ${text}`, () => null);
              throw new Error(`WebKit: ${dialog || 'the page gave no answer (it was left)'}`);
            }
            if (answer.thrown) throw new Error(`in the page: ${answer.thrown}`);
            return answer.value;
          },
          setWindow: (width, height) => call('POST', `${s}/window/rect`, { width, height }),
          // A press of the mouse at page point (x, y) held for holdMs (WebKitGTK's driver
          // sends its touch pointer as mouse events too).
          mouse: (x, y, holdMs) => call('POST', `${s}/actions`, { actions: [{ type: 'pointer', id: 'mouse',
            parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
              { type: 'pointerDown', button: 0 }, { type: 'pause', duration: holdMs }, { type: 'pointerUp', button: 0 }] }] }),
          screenshot: async (file) => fs.writeFileSync(file, Buffer.from(await call('GET', `${s}/screenshot`), 'base64')),
        };
        return await run(wk);
      } finally {
        await call('DELETE', s).catch(() => {});
      }
    } finally {
      await stop(driver);
    }
  });
}

// One tab of a new browser of `engine` (chromium, webkit or firefox), alike in each:
// run(tab) with tab.goto(url), tab.reload(), tab.evaluate(fn, arg) (fn may return a
// promise; the result comes back as JSON), tab.press(x, y, ms) (a finger held there, or
// in WebKit the mouse), tab.touch (sends a touch the script wants as a real touch
// event; null in WebKit, whose driver has none: the script plays its own touches
// there), tab.screenshot({path}), tab.dialogs() (the native dialogs seen; WebKit
// fails the command that meets one) and tab.addInitScript(fn) (run in every page before
// its own scripts; null in WebKit, whose driver has none). The page is `view` in CSS pixels, 640×400 unless
// asked (small: software WebGL under Xvfb draws every pixel on the CPU).
export const ENGINES = { chromium: 'Chromium', webkit: 'WebKit', firefox: 'Firefox' };
const VIEW = { width: 640, height: 400 };
const OPEN_TAB = {
  chromium: (run, view) => withBrowser(async (browser) => {
    const context = await browser.newContext({ viewport: view, hasTouch: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const dialogs = [];
    page.on('dialog', (d) => {
      dialogs.push(`${d.type()}: ${d.message()}`);
      d.dismiss().catch(() => {});
    });
    const finger = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type,
      touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
    return run({
      goto: (url) => page.goto(url),
      reload: () => page.reload(),
      evaluate: (fn, arg) => page.evaluate(fn, arg),
      press: async (x, y, ms) => {
        await finger('touchStart', x, y);
        await sleep(ms);
        await finger('touchEnd');
      },
      touch: (w) => sendTouch(cdp, w),
      screenshot: (options) => page.screenshot(options),
      dialogs: () => dialogs,
      addInitScript: (fn) => context.addInitScript(fn),
    });
  }),
  webkit: (run, view) => withWebKit(async (wk) => {
    // The window, made as much larger than the page as MiniBrowser's frame takes.
    await wk.setWindow(view.width, view.height);
    const page = await wk.evaluate(() => ({ width: innerWidth, height: innerHeight }));
    await wk.setWindow(2 * view.width - page.width, 2 * view.height - page.height);
    return run({ ...wk, press: wk.mouse, touch: null, screenshot: ({ path: file }) => wk.screenshot(file),
      reload: async () => wk.goto(await wk.url()), dialogs: () => [], addInitScript: null });
  }),
  firefox: (run, view) => withFirefox(async (browser) => {
    const page = await newFirefoxPage(browser, { ...view, hasTouch: true });
    return run({
      goto: (url) => page.goto(url, { waitUntil: 'load' }),
      reload: () => page.reload({ waitUntil: 'load' }),
      evaluate: (fn, arg) => page.evaluate(fn, arg),
      press: async (x, y, ms) => {
        await page.touchscreen.touchStart(x, y);
        await sleep(ms);
        await page.touchscreen.touchEnd();
      },
      touch: firefoxTouch(page),
      screenshot: (options) => page.screenshot(options),
      dialogs: () => page.dialogs,
      addInitScript: (fn) => page.evaluateOnNewDocument(fn),
    });
  }),
};
export function withTab(engine, run, view = VIEW) {
  return OPEN_TAB[engine](run, view);
}

// A test of one run: serves webDir (with `routes`), plays run(browser, base) in a new
// browser and ends the process, with status 0 after "ok NAME: <the line run resolves
// to>" (run may print its own lines and resolve to nothing), 1 after "FAILED NAME: …".
// `open` as for inNewBrowser (withProfile: run(context, base, reopen)).
// The page asked through a CDP session without a user gesture, as nobody touched it
// (Playwright's own evaluate counts as one, which starts sound and hides faults).
export async function askWithoutGesture(cdp, expression) {
  const { result, exceptionDetails } = await cdp.send('Runtime.evaluate',
    { expression, returnByValue: true, userGesture: false });
  if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
  return result.value;
}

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

const CDP_TYPES = ['touchStart', 'touchMove', 'touchEnd', 'touchCancel'];
async function sendTouch(cdp, wanted) {
  const point = { x: wanted.pageX, y: wanted.pageY, id: 1, radiusX: 4, radiusY: 4, force: 1 };
  await cdp.send('Input.dispatchTouchEvent', {
    type: CDP_TYPES[wanted.phase],
    touchPoints: wanted.phase >= 2 ? [] : [point],
  });
}

// Plays the page's script to its end: touches through `cdp` (a CDP session, or a
// function(wanted) sending the touch another way), screenshots into `shots` (a folder),
// each line said with `name`. Resolves to the number of touches sent.
export async function playScript(page, cdp, shots, name) {
  const touch = typeof cdp === 'function' ? cdp : (w) => sendTouch(cdp, w);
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
      await touch(w);
      touches += 1;
    } else {
      console.log(`  ${name}: ${w.file} at frame ${w.frame}`);
      await page.screenshot({ path: path.join(shots, w.file) });
      await page.evaluate(() => TwinDayPage.release());
    }
  }
}

// ---- The photo as saved ---------------------------------------------------------------
// photoAgainstScreen(tab, base, shotPrefix) opens the game at the photo scene on a page
// of PHOTO_VIEW (the tab's goto, evaluate, screenshot and press, as withTab gives them),
// takes a screenshot of the page once the scene stands still, presses the camera and
// compares the saved file with the screenshot in the page, outside the buttons (hidden
// in the photo; two of them pulse) and the page's corner for the grown-ups. Both
// pictures are kept as <shotPrefix>-saved.png and -shown.png. It gives the WebGL version
// the game draws with, the capture events, the photo's size, its least alpha, the worst
// colour difference, and how many pixels are more than PHOTO_LEVELS off (the first at
// `where`); assertPhotoIsScreen() checks them.
export const PHOTO_VIEW = { width: 1024, height: 768 };
const PHOTO_LEVELS = 2;
const CAMERA = { x: 945, y: 768 - 70 };  // the camera button's design point, on that page
// The buttons' boxes on that page (CSS pixels, top-left origin): Back; Camera and Home.
const BUTTON_BOXES = [[55, 55, 195, 200], [880, 500, 1024, 768]];
// An init script for a browser without WebGL 2: the game falls back to WebGL 1.
export const REFUSE_WEBGL2 = () => {
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function getContext(type, ...rest) {
    return type === 'webgl2' ? null : original.call(this, type, ...rest);
  };
};

async function untilInPage(tab, what, seconds, fn) {
  const end = Date.now() + seconds * 1000;
  while (!(await tab.evaluate(fn).catch(() => false))) {
    if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s`);
    await sleep(100);
  }
}

export async function photoAgainstScreen(tab, base, shotPrefix) {
  await tab.goto(`${base}/contract.js`);  // the game's origin, without the game to keep its own place
  await tab.evaluate(() => localStorage.setItem('twinday-place', JSON.stringify({ scene: 'Lose', time: Date.now() })));
  await tab.goto(`${base}/?trace=1`);
  await untilInPage(tab, 'the photo scene', 60, () => typeof TwinDayPage !== 'undefined' && TwinDayPage.state.scene === 'Lose');
  await sleep(1500);  // the scene has opened and stands still but for its buttons
  const webgl = await tab.evaluate(() => (typeof WebGL2RenderingContext !== 'undefined' &&
    Module.ctx instanceof WebGL2RenderingContext ? 2 : 1));
  await tab.screenshot({ path: `${shotPrefix}-shown.png` });
  const corner = await tab.evaluate(() => {
    const box = document.getElementById('grownups').getBoundingClientRect();
    return [Math.floor(box.left), Math.floor(box.top), Math.ceil(box.right), Math.ceil(box.bottom)];
  });
  await tab.press(CAMERA.x, CAMERA.y, 100);
  await untilInPage(tab, 'the photo saved', 30, () => TwinDayPage.trace().some((e) => e.kind === 'capture'));
  const captures = await tab.evaluate(() => TwinDayPage.trace().filter((e) => e.kind === 'capture')
    .map((e) => [e.path, e.width, e.height, e.ok]));
  const saved = await tab.evaluate(() => btoa(Array.from(FS.readFile('/twinday/screeshot.png'), (b) => String.fromCharCode(b)).join('')));
  fs.writeFileSync(`${shotPrefix}-saved.png`, Buffer.from(saved, 'base64'));
  const shown = fs.readFileSync(`${shotPrefix}-shown.png`).toString('base64');
  const compared = await tab.evaluate(async ({ savedPng, shownPng, boxes, levels }) => {
    const pixelsOf = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
      const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const photo = await pixelsOf(savedPng);
    const screen = await pixelsOf(shownPng);
    let worst = 0, off = 0, leastAlpha = 255, where = null;
    for (let y = 0; y < photo.height; y += 1) {
      for (let x = 0; x < photo.width; x += 1) {
        const i = (y * photo.width + x) * 4;
        leastAlpha = Math.min(leastAlpha, photo.data[i + 3]);
        if (boxes.some(([x0, y0, x1, y1]) => x >= x0 && x < x1 && y >= y0 && y < y1)) continue;
        const j = (y * screen.width + x) * 4;
        const d = Math.max(...[0, 1, 2].map((c) => Math.abs(photo.data[i + c] - screen.data[j + c])));
        worst = Math.max(worst, d);
        if (d > levels && !off++) where = [x, y];
      }
    }
    return { size: [photo.width, photo.height], worst, off, where, leastAlpha };
  }, { savedPng: saved, shownPng: shown, boxes: [...BUTTON_BOXES, corner], levels: PHOTO_LEVELS });
  return { webgl, captures, ...compared };
}

export function assertPhotoIsScreen(found, name) {
  assert.deepEqual(found.captures, [['/twinday/screeshot.png', PHOTO_VIEW.width, PHOTO_VIEW.height, true]], `${name}: the photo saved`);
  assert.deepEqual(found.size, [PHOTO_VIEW.width, PHOTO_VIEW.height], `${name}: the photo at the view's size`);
  assert.equal(found.leastAlpha, 255, `${name}: the photo opaque`);
  assert.equal(found.off, 0, `${name}: ${found.off} pixels more than ${PHOTO_LEVELS} levels off the screen ` +
    `(worst ${found.worst}, the first at ${found.where})`);
}
