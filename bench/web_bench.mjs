// Browser benchmark: the browser build in Debian's Chromium (headless, WebGL through
// SwiftShader, as the browser tests run it), served from 127.0.0.1 by a small static
// server that answers as a web server would (gzip for the code and the page, ETag and
// Last-Modified, a Cache-Control chosen per visit), beside the desktop build.
//
//   download   every file the page fetches, raw and gzip-compressed (zlib level 6, what
//              a server's gzip gives), in all and before the menu can draw (the code,
//              the page and the first scene's group of assets.json); and the bytes the
//              server really sent before the first menu frame of a first visit.
//   open       page open to the first drawn menu frame (TwinDayPage.figures.firstMenuFrameMs):
//              a first visit in a new browser profile, then the same profile opened
//              again (a new browser on the same profile folder: its HTTP cache) with
//              every file revalidated (Cache-Control: no-cache, answered 304) and with
//              the files fresh (max-age), service workers blocked; and, where the build
//              has its offline worker (sw.js), with the worker answering the revisits.
//   play       the walk of the day up to Play's busiest frame (the tap on the toy at
//              350,55, where game_bench finds it), then that toy tapped every 2 s for
//              30 s: the game's own work in each animation frame (timed inside the
//              frame by web/main.cpp), the interval between frames, and the CPU time
//              of the browser's renderer and GPU processes over the same frames.
//   line       a first visit on a 1.6 Mbit/s, 150 ms line at each ratio of --ratios, served
//              as `setup.sh web` serves it, and the same profile opened again offline.
//   starts     the whole day at 1280 × 800 with the CPU throttled ×4, at each ratio of
//              --ratios: every scene's longest frame over its first second (its work and
//              the interval between frames), the longest over the frames that press the
//              camera and Save (the shutter's sound) and the 5 after, and how long the
//              page took to save each picture where it saves them (logged). The day is
//              played without its `shot` lines: a script's own screenshot is read back
//              and encoded in the game's frame, which no child's frame does.
//   day        assets/whole-day.script in the browser, its touches sent through
//              the browser as the whole-day test does, and with the game's own touches;
//              wall time against the desktop's headless launcher playing the same script.
//
//   node bench/web_bench.mjs BUILD_WEB_DIR DESKTOP_BUILD_DIR OUT.json [--runs N] [--parts "download open play day starts"]
//        [--ratios "1 2"]
//        [--desktop-frames game_bench-frames.json]...   (Play's busiest frame on the desktop, for the ratio)
// Pin it with taskset (bench/run_web_bench.sh does): the browser's processes inherit it.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, playScript, root, withinSeconds, withProfile } from '../tests/web/harness.mjs';
import { playScriptSource } from './play_window.mjs';

const { chromium } = createRequire(path.join(root, 'tests/web/package.json'))('playwright-core');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const webDir = path.resolve(args[0] || path.join(root, 'build-web'));
const desktopDir = path.resolve(args[1] || path.join(root, 'build'));
const outFile = args[2];
const RUNS = Number(option('--runs', 3));
const PARTS = option('--parts', 'download open play day').split(/\s+/);
const SIZE = { width: 1024, height: 768 };
const CHROMIUM_ARGS = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- Figures --------------------------------------------------------------------------
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const quantile = (xs, q) => {
  const s = sorted(xs);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))] : null;
};
const median = (xs) => quantile(xs, 0.5);
const round = (x, digits = 2) => (x === null || x === undefined ? x : Number(x.toFixed(digits)));
const spread = (xs) => ({ median: round(median(xs)), min: round(Math.min(...xs)), max: round(Math.max(...xs)), all: xs.map((x) => round(x)) });

function machine() {
  const allowed = execFileSync('taskset', ['-cp', String(process.pid)], { encoding: 'utf8' }).split(':').pop().trim();
  const chromiumVersion = execFileSync(process.env.TWINDAY_CHROMIUM || '/usr/bin/chromium', ['--version'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  return { nproc: os.cpus().length, cpus_allowed: allowed, cpu: os.cpus()[0].model, loadavg: fs.readFileSync('/proc/loadavg', 'utf8').trim(),
    host: os.hostname(), date: new Date().toISOString().replace(/\.\d+Z$/, 'Z'), chromium: chromiumVersion, node: process.version };
}

// ---- The server -------------------------------------------------------------------------
// Text, code and the index are sent gzip-compressed when the browser asks for it, as
// servers are set up to; pictures and sounds are compressed already and go as they are.
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.png': 'image/png', '.jpg': 'image/jpeg', '.webp': 'image/webp', '.mp3': 'audio/mpeg', '.plist': 'application/xml',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.script': 'text/plain' };
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.wasm', '.json', '.plist', '.webmanifest', '.svg', '.script']);
const GZIP_LEVEL = 6;

function startServer(dir, routes) {
  const cache = new Map();  // path -> {raw, gz, etag, mtime}
  const load = (file) => {
    if (!cache.has(file)) {
      const raw = fs.readFileSync(file);
      cache.set(file, { raw, gz: COMPRESSED.has(path.extname(file)) ? zlib.gzipSync(raw, { level: GZIP_LEVEL }) : null,
        etag: `"${crypto.createHash('sha1').update(raw).digest('hex').slice(0, 16)}"`, mtime: fs.statSync(file).mtime.toUTCString() });
    }
    return cache.get(file);
  };
  const state = { cacheControl: 'no-cache', log: [] };  // log: {at, path, status, bytes}
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let file;
    if (routes[url.pathname]) file = routes[url.pathname];
    else file = path.join(dir, url.pathname === '/' ? 'index.html' : path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(dir) && !Object.values(routes).includes(file)) file = null;
    if (!file || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      state.log.push({ at: Date.now(), path: url.pathname, status: 404, bytes: 0 });
      return res.end();
    }
    const f = load(file);
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', ETag: f.etag,
      'Last-Modified': f.mtime, 'Cache-Control': state.cacheControl, Vary: 'Accept-Encoding' };
    if (req.headers['if-none-match'] === f.etag) {
      res.writeHead(304, headers);
      state.log.push({ at: Date.now(), path: url.pathname, status: 304, bytes: 0 });
      return res.end();
    }
    const gzip = f.gz && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    const body = gzip ? f.gz : f.raw;
    if (gzip) headers['Content-Encoding'] = 'gzip';
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(body);
    state.log.push({ at: Date.now(), path: url.pathname, status: 200, bytes: body.length });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1',
    () => resolve({ server, state, base: `http://127.0.0.1:${server.address().port}` })));
}

// ---- download -----------------------------------------------------------------------------
function download() {
  const gz = (bytes) => zlib.gzipSync(bytes, { level: GZIP_LEVEL }).length;
  const entry = (name) => {
    const raw = fs.readFileSync(path.join(webDir, name));
    return { name, raw: raw.length, gzip: gz(raw), sent: COMPRESSED.has(path.extname(name)) ? gz(raw) : raw.length };
  };
  // The page's own files: the code, the page and its index beside index.html (and
  // icons/, where the build has it), not the build's own files.
  const pageFile = (n) => /\.(html|js|mjs|wasm|json|webmanifest|svg|png|ico)$/.test(n) && n !== 'compile_commands.json';
  const listed = (dir) => (fs.existsSync(path.join(webDir, dir)) ? fs.readdirSync(path.join(webDir, dir)).map((n) => path.join(dir, n)) : []);
  const code = [...fs.readdirSync(webDir), ...listed('icons')]
      .filter((n) => fs.statSync(path.join(webDir, n)).isFile() && pageFile(n)).map(entry);
  const index = JSON.parse(fs.readFileSync(path.join(webDir, 'assets.json'), 'utf8'));
  // The file the page fetches for an entry of assets.json: the served name where the
  // build has one (WebP), from the 2x set at a ratio that takes it (ratio 2 at 1024 × 768).
  const served = (f, sharp) => `assets/${sharp && f.sharp !== undefined ? '2x/' : ''}${f.file || f.name}`;
  const groupsAt = (sharp) => index.groups.map((g) => ({ scene: g.scene, files: g.files.map((f) => entry(served(f, sharp))) }));
  const groups = groupsAt(false);
  const total = (files, key) => files.reduce((s, f) => s + f[key], 0);
  const all = [...code, ...groups.flatMap((g) => g.files)];
  // Before the menu: what the page loads to start the game (not the worker, the manifest,
  // the icons), and of the first scene's group what the page waits for (the menu's music
  // follows the first frame where the index says so: "later"; so do the pictures drawn for
  // views of other shapes than the SIZE view's, where the index names them: "shapes").
  const starting = new Set(['index.html', 'contract.js', 'page.js', 'decoder.js', 'host.js', 'album.js', 'twinday.js',
    'twinday.wasm', 'assets.json']);
  const otherShapes = new Set();
  if (index.shapes) {
    const { exactViews, wideAspect, pictures } = index.shapes;  // the page's rule (web/page.js, chooseShapes)
    const exact = exactViews.some(([w, h]) => w === SIZE.width && h === SIZE.height);
    const wide = Math.max(SIZE.width, SIZE.height) >= Math.fround(Math.fround(wideAspect) * Math.min(SIZE.width, SIZE.height));
    const shown = !exact ? 'other' : wide ? 'wide' : 'fourThree';
    for (const table of pictures) for (const [shape, name] of Object.entries(table)) if (shape !== shown) otherShapes.add(name);
  }
  const notWaitedFor = index.groups[0].files.filter((f) => f.later || otherShapes.has(f.name));
  const later = new Set([false, true].flatMap((sharp) => notWaitedFor.map((f) => served(f, sharp))));
  const beforeAt = (gs) => [...code.filter((f) => starting.has(f.name)), ...gs[0].files.filter((f) => !later.has(f.name))];
  const before = beforeAt(groups);
  const sharpGroups = groupsAt(true);
  const sharpAll = [...code, ...sharpGroups.flatMap((g) => g.files)];
  const sharpBefore = beforeAt(sharpGroups);
  const kinds = {};
  for (const f of all) {
    const kind = f.name.startsWith('assets/') ? path.extname(f.name).slice(1) : 'code and page';
    kinds[kind] = kinds[kind] || { files: 0, raw: 0, gzip: 0 };
    kinds[kind].files += 1;
    kinds[kind].raw += f.raw;
    kinds[kind].gzip += f.gzip;
  }
  return {
    gzip_level: GZIP_LEVEL,
    all: { files: all.length, raw: total(all, 'raw'), gzip: total(all, 'gzip'), sent: total(all, 'sent') },
    before_menu: { files: before.length, raw: total(before, 'raw'), gzip: total(before, 'gzip'), sent: total(before, 'sent') },
    ratio_2: { all: { files: sharpAll.length, gzip: total(sharpAll, 'gzip'), sent: total(sharpAll, 'sent') },
      before_menu: { files: sharpBefore.length, gzip: total(sharpBefore, 'gzip'), sent: total(sharpBefore, 'sent') } },
    code: code.sort((a, b) => b.gzip - a.gzip),
    groups: groups.map((g) => ({ scene: g.scene, files: g.files.length, raw: total(g.files, 'raw'), gzip: total(g.files, 'gzip') })),
    kinds,
    largest_first_group: [...groups[0].files].sort((a, b) => b.gzip - a.gzip).slice(0, 8),
    largest: [...all].sort((a, b) => b.gzip - a.gzip).slice(0, 12),
  };
}

// ---- open -----------------------------------------------------------------------------------
// Where the time to the first menu frame goes, seen from the page (milliseconds since
// the page was opened): when the page's script, the index, the code and the first
// scene's files had arrived (resource timing), when the code was compiled (the
// WebAssembly call wrapped), and when the game's start was done (the progress ring is
// hidden as the runtime starts; the observer sees it once main() has returned).
const PHASES = `(() => {
  const mark = {};
  window.__benchMark = mark;
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const original = WebAssembly[name];
    WebAssembly[name] = function (...args) {
      mark.compileStart = mark.compileStart ?? performance.now();
      return original.apply(this, args).then((r) => { mark.compileEnd = performance.now(); return r; });
    };
  }
  document.addEventListener('DOMContentLoaded', () => {
    mark.domContentLoaded = performance.now();
    const ring = document.getElementById('progress');
    if (ring) new MutationObserver(() => {
      if (ring.style.display === 'none' && mark.runtimeStarted === undefined) mark.runtimeStarted = performance.now();
    }).observe(ring, { attributes: true });
  });
  window.phasesUntilMenu = () => {
    const until = TwinDayPage.figures.firstMenuFrameMs;
    const entries = performance.getEntriesByType('resource').filter((e) => e.startTime <= until);
    const end = (test) => Math.max(0, ...entries.filter((e) => test(e.name)).map((e) => e.responseEnd));
    const r = (x) => (x === undefined ? null : Math.round(x));
    // The first scene's files are asked for before the runtime starts, the others after.
    const first = entries.filter((e) => e.name.includes('/assets/') && e.startTime < mark.runtimeStarted);
    const frames = TwinDayPage.figures.frameWork;
    return { page_script: r(end((n) => n.endsWith('/page.js'))), index: r(end((n) => n.endsWith('/assets.json'))),
      game_js: r(end((n) => n.endsWith('/twinday.js'))), wasm: r(end((n) => n.endsWith('.wasm'))),
      compile_start: r(mark.compileStart), compile_end: r(mark.compileEnd),
      first_group_asked: r(Math.min(...first.map((e) => e.startTime))), first_group_answered: r(Math.max(...first.map((e) => e.responseEnd))),
      runtime_started: r(mark.runtimeStarted), first_frame_start: r(frames.length ? frames[0][1] : undefined),
      first_frame_work: r(frames.length ? frames[0][2] : undefined), first_menu_frame: r(until) };
  };
})();`;

async function visit(profile, base, state, workers) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.TWINDAY_CHROMIUM || '/usr/bin/chromium', args: CHROMIUM_ARGS,
    viewport: SIZE, hasTouch: true, serviceWorkers: workers ? 'allow' : 'block' });
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.addInitScript(PHASES);
    const from = state.log.length;
    await withinSeconds(120, page.goto(`${base}/?frames=1`));
    await withinSeconds(120, page.waitForFunction(() => TwinDayPage.figures.firstMenuFrameMs !== undefined, null, { polling: 50, timeout: 0 }));
    const figures = await page.evaluate(() => ({ ms: TwinDayPage.figures.firstMenuFrameMs, origin: performance.timeOrigin,
      worker: !!(navigator.serviceWorker && navigator.serviceWorker.controller), phases: phasesUntilMenu() }));
    const until = figures.origin + figures.ms;
    const served = state.log.slice(from).filter((e) => e.at <= until);
    // Let the page settle (the other groups are fetched behind the menu) before the
    // browser closes, so the cache and a service worker hold what a visit leaves: with
    // workers, until the build's worker is active (it has kept the whole build).
    await sleep(4000);
    if (workers) {
      await withinSeconds(120, page.waitForFunction(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return !!(r && r.active && r.active.state === 'activated');
      }, null, { polling: 250, timeout: 0 }));
    }
    const resources = await page.evaluate(() => performance.getEntriesByType('resource').length);
    return { first_menu_frame_ms: figures.ms, phases_ms: figures.phases, service_worker: figures.worker, requests_before_menu: served.length,
      answered_304_before_menu: served.filter((e) => e.status === 304).length,
      bytes_sent_before_menu: served.reduce((s, e) => s + e.bytes, 0), resources };
  } finally {
    await context.close();
  }
}

async function open(base, state) {
  // The HTTP cache alone (service workers blocked), revalidated and fresh; and the
  // build's offline worker, where it has one, over a revalidating server.
  const hasWorker = fs.existsSync(path.join(webDir, 'sw.js'));
  const variants = [['revalidate', 'no-cache', false], ['fresh', 'max-age=86400', false]];
  if (hasWorker) variants.push(['worker', 'no-cache', true]);
  const out = Object.fromEntries(variants.map(([name]) => [name, []]));
  for (let run = 0; run < RUNS; run += 1) {
    for (const [name, cacheControl, workers] of variants) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'twinday-bench-profile-'));
      try {
        state.cacheControl = cacheControl;
        const first = await visit(profile, base, state, workers);
        const again = await visit(profile, base, state, workers);
        const third = await visit(profile, base, state, workers);
        out[name].push({ first, again, third });
        console.log(`  open (${name}): first ${first.first_menu_frame_ms} ms, again ${again.first_menu_frame_ms} ms, ` +
            `${third.first_menu_frame_ms} ms (${again.bytes_sent_before_menu} bytes sent before the menu again` +
            `${again.service_worker ? ', from the service worker' : ''})`);
      } finally {
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
  }
  state.cacheControl = 'no-cache';
  const pick = (rows, key) => rows.map((r) => r[key].first_menu_frame_ms);
  const again = (rows) => spread([...pick(rows, 'again'), ...pick(rows, 'third')]);
  return {
    first_visit_ms: spread(Object.values(out).flatMap((rows) => pick(rows, 'first'))),
    revisit_revalidated_ms: again(out.revalidate),
    revisit_fresh_ms: again(out.fresh),
    revisit_worker_ms: hasWorker ? again(out.worker) : null,
    bytes_sent_before_menu_first_visit: median(out.revalidate.map((r) => r.first.bytes_sent_before_menu)),
    worker_answered_revisits: hasWorker ? out.worker.every((r) => r.again.service_worker && r.third.service_worker) : null,
    visits: out,
  };
}

// ---- CPU time of the browser's processes --------------------------------------------------
const TICK_MS = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());
function processTree() {
  const all = [];
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // Chromium writes its arguments back as one line.
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' ');
      const type = (/--type=(\S+)/.exec(cmd) || [null, 'browser'])[1];
      const sub = (/--utility-sub-type=(\S+)/.exec(cmd) || [null, ''])[1];
      all.push({ pid: Number(pid), ppid: Number(fields[1]), cpuMs: (Number(fields[11]) + Number(fields[12])) * TICK_MS,
        type: sub ? `${type} ${sub}` : type });
    } catch {
      // a process that ended meanwhile
    }
  }
  // Our browser's processes: everything below this node process but node itself.
  const mine = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all) if (!mine.has(p.pid) && mine.has(p.ppid)) { mine.add(p.pid); grew = true; }
  }
  const byType = {};
  for (const p of all) if (mine.has(p.pid) && p.pid !== process.pid) byType[p.type] = (byType[p.type] || 0) + p.cpuMs;
  return byType;
}
function cpuBetween(a, b) {
  const out = {};
  for (const type of Object.keys(b)) out[type] = Math.round(b[type] - (a[type] || 0));
  return out;
}

// The page answers wanted() only once the game runs (before, its exports are not there yet).
function untilRunning(page) {
  return withinSeconds(120, page.waitForFunction(() => TwinDayPage.state.status !== 'loading', null, { polling: 50, timeout: 0 }));
}

// ---- play -------------------------------------------------------------------------------------
async function playOnce(base) {
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: SIZE, hasTouch: true });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await withinSeconds(120, page.goto(`${base}/?script=bench-play.script&trace=1&frames=1`));
    await untilRunning(page);
    // Asked once a second: the asking is work on the page's main thread too.
    let cpuFrom = null;
    let holdFrom = null;
    for (;;) {
      const w = await withinSeconds(150, page.evaluate(() => ({ kind: TwinDayPage.wanted().kind, status: TwinDayPage.state.status,
        holding: TwinDayPage.trace().some((e) => e.kind === 'touch' && e.x === 350 && e.y === 55) })));
      if (w.status !== 'running' && w.status !== 'loading') throw new Error(`the game ended: ${w.status}`);
      if (w.holding && !cpuFrom) {
        cpuFrom = processTree();
        holdFrom = Date.now();
      }
      if (w.kind === 'finished') break;
      await sleep(1000);
    }
    const cpuTo = processTree();
    const wallMs = Date.now() - holdFrom;
    const { work, trace } = await page.evaluate(() => ({ work: TwinDayPage.figures.frameWork, trace: TwinDayPage.trace() }));
    const firstTap = trace.find((e) => e.kind === 'touch' && e.x === 350 && e.y === 55).frame;
    const scenes = trace.filter((e) => e.kind === 'scene');
    if (scenes[scenes.length - 1].name !== 'Play') throw new Error('the script did not end in Play');
    const held = work.filter(([frame]) => frame >= firstTap);
    const ms = held.map((r) => r[2]);
    const intervals = held.slice(1).map((r, i) => r[1] - held[i][1]);
    const gameMs = ms.reduce((s, x) => s + x, 0);
    const heldSpan = held[held.length - 1][1] - held[0][1];
    if (errors.length) throw new Error(`errors on the page: ${errors.join('; ')}`);
    return { frames: held.length, work_ms: { median: round(median(ms)), p90: round(quantile(ms, 0.9)), p99: round(quantile(ms, 0.99)), max: round(Math.max(...ms)) },
      interval_ms: { median: round(median(intervals)), p90: round(quantile(intervals, 0.9)), max: round(Math.max(...intervals)) },
      frames_per_second: round((held.length - 1) / (heldSpan / 1000), 1), game_work_share: round(gameMs / heldSpan, 3),
      cpu_ms_over_hold: cpuBetween(cpuFrom, cpuTo), hold_wall_ms_sampled: wallMs,
      first_tap_frame: firstTap };
  } finally {
    await browser.close();
  }
}

async function play(base) {
  const runs = [];
  for (let run = 0; run < RUNS; run += 1) {
    const r = await playOnce(base);
    const cpu = Object.entries(r.cpu_ms_over_hold).map(([t, v]) => `${t} ${v}`).join(', ');
    console.log(`  play: work ${r.work_ms.median} ms median, ${r.work_ms.p90} p90, ${r.work_ms.max} max; interval ${r.interval_ms.median} ms; ` +
        `${r.frames_per_second} frames/s; CPU ms over ${r.hold_wall_ms_sampled} ms: ${cpu}`);
    runs.push(r);
  }
  // The desktop's Play, busiest frame (game_bench frames, run just before on the same cores).
  const desktop = args.flatMap((a, i) => (a === '--desktop-frames' ? [args[i + 1]] : [])).map((file) => {
    const p = JSON.parse(fs.readFileSync(file, 'utf8')).frames.find((f) => f.scene === 'Play');
    return { file: path.basename(file), renderer: p.renderer, busiest_at_s: round(p.busiest_at_s), draw_ms: round(p.engine_draw_ms, 3),
      step_ms: round(p.engine_step_ms_at_busiest, 3), raw_sdl_ms: round(p.raw_sdl_ms, 3) };
  });
  const interval = median(runs.map((r) => r.interval_ms.median));
  const work = median(runs.map((r) => r.work_ms.median));
  for (const d of desktop) {
    // game_bench's figure for the frame: its draw, best of 5 (the step around it was timed once).
    d.browser_interval_over_draw = round(interval / d.draw_ms);
    d.browser_work_over_draw = round(work / d.draw_ms);
    console.log(`  play, desktop ${d.renderer}: busiest frame drawn in ${d.draw_ms} ms (its step ${d.step_ms} ms); ` +
        `browser interval / that ${d.browser_interval_over_draw}, work / that ${d.browser_work_over_draw}`);
  }
  return { desktop, work_median_ms: spread(runs.map((r) => r.work_ms.median)), work_p90_ms: spread(runs.map((r) => r.work_ms.p90)),
    interval_median_ms: spread(runs.map((r) => r.interval_ms.median)), frames_per_second: spread(runs.map((r) => r.frames_per_second)), runs };
}

// ---- day ----------------------------------------------------------------------------------------
async function dayInBrowser(base, throughPage) {
  const browser = await launch();
  const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'twinday-bench-shots-'));
  try {
    const context = await browser.newContext({ viewport: SIZE, hasTouch: true });
    const page = await context.newPage();
    page.on('dialog', (d) => d.accept());
    const cdp = await context.newCDPSession(page);
    const started = Date.now();
    await withinSeconds(120, page.goto(`${base}/?script=whole-day.script&trace=1&frames=1${throughPage ? '&touches=page' : ''}`));
    await untilRunning(page);
    if (throughPage) {
      await playScript(page, cdp, shots, 'day');
    } else {
      // The game sends its own touches; the driver only takes the pictures it asks for.
      for (;;) {
        const w = await withinSeconds(150, page.evaluate(() => TwinDayPage.wanted()));
        if (w.kind === 'finished') break;
        if (w.kind === 'shot') {
          await page.screenshot({ path: path.join(shots, w.file) });
          await page.evaluate(() => TwinDayPage.release());
        }
        await sleep(15);
      }
    }
    const wallS = (Date.now() - started) / 1000;
    const { work, trace, firstMenu } = await page.evaluate(() => ({ work: TwinDayPage.figures.frameWork, trace: TwinDayPage.trace(),
      firstMenu: TwinDayPage.figures.firstMenuFrameMs }));
    const lastFrame = trace[trace.length - 1].frame;
    const calls = work.length;
    return { wall_s: round(wallS), game_frames: lastFrame, animation_frames: calls, frames_waiting: calls - lastFrame,
      game_work_s: round(work.reduce((s, r) => s + r[2], 0) / 1000), first_menu_frame_ms: firstMenu,
      scenes: trace.filter((e) => e.kind === 'scene').map((e) => e.name).join(' ') };
  } finally {
    await browser.close();
    fs.rmSync(shots, { recursive: true, force: true });
  }
}

function dayOnDesktop() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'twinday-bench-desktop-'));
  try {
    fs.copyFileSync(path.join(root, 'assets/whole-day.script'), path.join(dir, 'day.script'));
    const started = process.hrtime.bigint();
    const r = spawnSync('/usr/bin/time', ['-f', '%U %S %M', path.join(desktopDir, 'twinday'), '--headless', '--no-host',
      '--size', `${SIZE.width}x${SIZE.height}`, '--writable-dir', dir, '--script', 'day.script', '--trace', 'day.jsonl'],
    { cwd: dir, encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy' } });
    const wallS = Number(process.hrtime.bigint() - started) / 1e9;
    if (r.status !== 0) throw new Error(`the desktop's day failed (${r.status}): ${r.stderr.slice(-500)}`);
    const [user, sys] = r.stderr.trim().split('\n').pop().split(' ').map(Number);
    const trace = fs.readFileSync(path.join(dir, 'day.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    return { wall_s: round(wallS, 3), cpu_s: round(user + sys, 3), game_frames: trace[trace.length - 1].frame };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function day(base) {
  const desktop = [];
  for (let i = 0; i < 5; i += 1) desktop.push(dayOnDesktop());
  console.log(`  day, desktop headless: ${desktop.map((d) => d.wall_s).join(', ')} s (${desktop[0].game_frames} frames)`);
  const page = [];
  const own = [];
  for (let run = 0; run < RUNS; run += 1) {
    for (const [rows, throughPage] of [[page, true], [own, false]]) {
      const r = await dayInBrowser(base, throughPage);
      console.log(`  day, browser (${throughPage ? 'touches through the browser' : "the game's own touches"}): ${r.wall_s} s, ` +
          `${r.game_frames} game frames in ${r.animation_frames} animation frames, game work ${r.game_work_s} s`);
      rows.push(r);
    }
  }
  const wall = (rows) => spread(rows.map((r) => r.wall_s));
  return { desktop_headless_wall_s: spread(desktop.map((d) => d.wall_s)), desktop_headless_cpu_s: spread(desktop.map((d) => d.cpu_s)),
    desktop_frames: desktop[0].game_frames, browser_touches_through_page_wall_s: wall(page), browser_own_touches_wall_s: wall(own),
    browser_game_work_s: spread([...page, ...own].map((r) => r.game_work_s)), runs: { desktop, page, own } };
}

// ---- starts -------------------------------------------------------------------------------------
// The whole day with the game's own touches at 1280 × 800, the CPU throttled ×4 (CDP: a
// low-end tablet), at each ratio of --ratios: for every scene the longest frame over its
// first second (the frame before the switch, which builds it, and the 60 after), as the
// game's own work in it and as the interval a child sees.
const STARTS_SIZE = { width: 1280, height: 800 };
const RATIOS = option('--ratios', '1').split(/[\s,]+/).map(Number);
const SHUTTER = 'Camera.mp3';  // the sound of the camera and of Save, in the frame that presses them
async function startsOnce(base, ratio) {
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: STARTS_SIZE, deviceScaleFactor: ratio, hasTouch: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await withinSeconds(120, page.goto(`${base}/?script=bench-day.script&trace=1&frames=1`));
    await untilRunning(page);
    for (;;) {
      const w = await withinSeconds(300, page.evaluate(() => TwinDayPage.wanted()));
      if (w.kind === 'finished') break;
      if (w.kind === 'shot') await page.evaluate(() => TwinDayPage.release());  // no picture taken: not the figure
      await sleep(200);
    }
    const { work, trace, saves } = await page.evaluate(() => ({ work: TwinDayPage.figures.frameWork,
      trace: TwinDayPage.trace(), saves: TwinDayPage.figures.pictureSaves || [] }));
    if (saves.length) console.log(`  pictures saved by the page in ${saves.join(', ')} ms (the game held its frames meanwhile)`);
    const byFrame = new Map(work.map((r, i) => [r[0], i]));
    const longest = (name, frame, from, to) => {
      const rows = work.filter(([f]) => f >= from && f <= to);
      const intervals = rows.map((r) => { const i = byFrame.get(r[0]); return i > 0 ? r[1] - work[i - 1][1] : 0; });
      return { scene: name, frame, longest_work_ms: round(Math.max(...rows.map((r) => r[2]))),
        longest_interval_ms: round(Math.max(...intervals)) };
    };
    const scenes = trace.filter((e) => e.kind === 'scene');
    const presses = trace.filter((e) => e.kind === 'effect' && e.file === SHUTTER).map((e) => {
      const scene = scenes.filter((s) => s.frame <= e.frame).pop();
      return longest(`${scene.name === 'Lose' ? 'camera' : 'Save'} (${scene.name})`, e.frame, e.frame, e.frame + 5);
    });
    return [...scenes.map((e) => longest(e.name, e.frame, e.frame - 1, e.frame + 60)), ...presses];
  } finally {
    await browser.close();
  }
}

async function starts(base) {
  const out = {};
  for (const ratio of RATIOS) {
    const runs = [];
    for (let run = 0; run < RUNS; run += 1) {
      const scenes = await startsOnce(base, ratio);
      console.log(`  starts at ratio ${ratio}, CPU ×4: ${scenes.map((s) => `${s.scene} ${s.longest_work_ms}/${s.longest_interval_ms}`).join(', ')} ms (work/interval)`);
      runs.push(scenes);
    }
    // Per scene name, the worst of its openings in each run.
    const names = [...new Set(runs.flat().map((s) => s.scene))];
    out[`ratio_${ratio}`] = Object.fromEntries(names.map((name) => [name, {
      longest_work_ms: spread(runs.map((r) => Math.max(...r.filter((s) => s.scene === name).map((s) => s.longest_work_ms)))),
      longest_interval_ms: spread(runs.map((r) => Math.max(...r.filter((s) => s.scene === name).map((s) => s.longest_interval_ms)))) }]));
    out[`ratio_${ratio}_runs`] = runs;
  }
  return out;
}

// ---- line ---------------------------------------------------------------------------------------
// A first visit on a mobile line (CDP: 1.6 Mbit/s down, 150 ms each way) at each ratio of
// --ratios, the build served by the server `setup.sh web` runs (web/serve.py where the
// build has it, else python3's http.server, which sends nothing compressed), in a new
// profile; then the same profile opened again in a new browser with no network at all,
// the offline worker answering. Page open to the first menu frame.
const LINE = { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 100000 };
function startSetupServer(dir, port) {
  const own = fs.existsSync(path.join(root, 'web/serve.py')) && fs.existsSync(path.join(dir, 'twinday.wasm.gz'));
  const cmd = own ? ['python3', [path.join(root, 'web/serve.py'), dir, String(port)]]
    : ['python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir, String(port)]];
  const child = spawn(cmd[0], cmd[1], { stdio: 'ignore' });
  return { child, server: own ? 'web/serve.py' : 'python3 -m http.server' };
}
async function lineOnce(base, ratio) {
  return withProfile(async (context) => {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', LINE);
    await withinSeconds(120, page.goto(`${base}/`));
    await withinSeconds(120, page.waitForFunction(() => TwinDayPage.figures.firstMenuFrameMs !== undefined, null, { polling: 100, timeout: 0 }));
    const first = await page.evaluate(() => TwinDayPage.figures.firstMenuFrameMs);
    // The offline copy: wait for the worker to have the build, then open again offline.
    for (const until = Date.now() + 300000; ;) {
      const kept = await page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return !!(r && r.active && r.active.state === 'activated');
      });
      if (kept) break;
      if (Date.now() > until) throw new Error('the offline worker was not kept within 300 s');
      await sleep(500);
    }
    await page.close();
    const again = await context.newPage();
    await context.setOffline(true);
    await withinSeconds(60, again.goto(`${base}/`));
    await withinSeconds(60, again.waitForFunction(() => TwinDayPage.figures.firstMenuFrameMs !== undefined, null, { polling: 50, timeout: 0 }));
    const offline = await again.evaluate(() => TwinDayPage.figures.firstMenuFrameMs);
    await context.setOffline(false);
    return { first_visit_ms: first, offline_revisit_ms: offline };
  }, { viewport: SIZE, deviceScaleFactor: ratio });
}
async function line() {
  const port = 18000 + (process.pid % 1000);
  const { child, server } = startSetupServer(webDir, port);
  await sleep(800);
  const out = { server };
  try {
    for (const ratio of RATIOS) {
      const runs = [];
      for (let run = 0; run < RUNS; run += 1) {
        const r = await lineOnce(`http://127.0.0.1:${port}`, ratio);
        console.log(`  line at ratio ${ratio} (${server}): first menu frame ${r.first_visit_ms} ms, offline again ${r.offline_revisit_ms} ms`);
        runs.push(r);
      }
      out[`ratio_${ratio}`] = { first_visit_ms: spread(runs.map((r) => r.first_visit_ms)),
        offline_revisit_ms: spread(runs.map((r) => r.offline_revisit_ms)) };
    }
  } finally {
    child.kill();
  }
  return out;
}

// ---- main -------------------------------------------------------------------------------------
const result = { machine: machine(), size: `${SIZE.width}x${SIZE.height}` };
const playFile = path.join(os.tmpdir(), `twinday-bench-play-${process.pid}.script`);
fs.writeFileSync(playFile, playScriptSource());
const dayFile = path.join(os.tmpdir(), `twinday-bench-day-${process.pid}.script`);
fs.writeFileSync(dayFile, fs.readFileSync(path.join(root, 'assets/whole-day.script'), 'utf8')
  .split('\n').filter((line) => !/^shot /.test(line)).join('\n'));
const { server, state, base } = await startServer(webDir, { '/scripts/bench-play.script': playFile,
  '/scripts/bench-day.script': dayFile });
try {
  if (PARTS.includes('download')) {
    result.download = download();
    const d = result.download;
    console.log(`  download: ${d.all.files} files, ${(d.all.gzip / 1048576).toFixed(2)} MB gzip in all, ` +
        `${(d.before_menu.gzip / 1048576).toFixed(2)} MB before the menu; at ratio 2 ${(d.ratio_2.all.gzip / 1048576).toFixed(2)} and ` +
        `${(d.ratio_2.before_menu.gzip / 1048576).toFixed(2)} MB (code ${d.code.map((f) => `${f.name} ${(f.gzip / 1024).toFixed(0)} KB`).join(', ')})`);
  }
  // Kept after each part: a part that fails leaves the others' figures.
  const keep = () => { if (outFile) fs.writeFileSync(outFile, `${JSON.stringify(result, null, 1)}\n`); };
  keep();
  if (PARTS.includes('open')) result.open = await open(base, state);
  keep();
  if (PARTS.includes('play')) result.play = await play(base);
  keep();
  if (PARTS.includes('day')) result.day = await day(base);
  keep();
  if (PARTS.includes('starts')) result.starts = await starts(base);
  keep();
  if (PARTS.includes('line')) result.line = await line();
  result.machine.loadavg_after = fs.readFileSync('/proc/loadavg', 'utf8').trim();
  keep();
} finally {
  server.close();
  fs.rmSync(playFile, { force: true });
  fs.rmSync(dayFile, { force: true });
}
