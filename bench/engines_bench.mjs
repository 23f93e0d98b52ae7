// The browser build in the three engines the browser tests drive, one after the other
// in one run on the same cores (tests/web/harness.mjs opens each: Debian's Chromium
// headless with SwiftShader, WebKitGTK's MiniBrowser and Firefox ESR each under an Xvfb
// of its own, so WebGL is Mesa's software renderer there), from the tests' plain static
// server on 127.0.0.1 (no compression), at 1024×768:
//   first menu frame   page open to the first drawn menu frame
//                      (TwinDayPage.figures.firstMenuFrameMs) on a first visit;
//   from the worker    the same on revisits once the offline worker keeps the build
//                      (a new address of the game in the same tab, RUNS times);
//   Play frames/s      animation frames a second while the busiest toy of Play is
//                      tapped every 2 s (bench/play_window.mjs), the game's own touches;
//                      and the game's own work in each of those frames.
//
//   taskset -c 0,1 node bench/engines_bench.mjs BUILD_WEB_DIR OUT.json [RUNS]
// (the browsers inherit the cores; bench/run_engines_bench.sh pins and names the file).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ENGINES, serve, withTab } from '../tests/web/harness.mjs';
import { BUSIEST_TOY, playScriptSource } from './play_window.mjs';

const [webDirArg, outFile, runsArg] = process.argv.slice(2);
const webDir = path.resolve(webDirArg);
const RUNS = Number(runsArg || 3);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const round = (x, digits = 1) => Number(x.toFixed(digits));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const VIEW = { width: 1024, height: 768 };  // the size the script's points are given at
const [toyX, toyY] = BUSIEST_TOY.split(' ').slice(1).map(Number);

async function until(tab, seconds, fn) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await tab.evaluate(fn).catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(`not within ${seconds} s`);
    await sleep(100);
  }
}
const firstMenuFrame = (tab) => until(tab, 120, () => typeof TwinDayPage !== 'undefined' &&
    TwinDayPage.figures.firstMenuFrameMs);

async function engineFigures(engine, base) {
  return withTab(engine, async (tab) => {
    await tab.goto(`${base}/?first=1`);
    const firstVisit = await firstMenuFrame(tab);
    // The worker keeps the build once the game has every file.
    await until(tab, 180, () => navigator.serviceWorker.getRegistration()
        .then((r) => r && r.active && caches.keys().then((k) => k.length > 0)));
    const revisits = [];
    for (let run = 0; run < RUNS + 1; run += 1) {
      await tab.goto(`${base}/?revisit=${run}`);
      const ms = await firstMenuFrame(tab);
      const fromWorker = await tab.evaluate(() => !!navigator.serviceWorker.controller);
      if (run > 0 && fromWorker) revisits.push(ms);  // the first may still come from the network
    }

    await tab.goto(`${base}/?script=bench-play.script&trace=1&frames=1`);
    await until(tab, 240, () => TwinDayPage.state.status === 'running' && TwinDayPage.wanted().kind === 'finished');
    const play = await tab.evaluate(([x, y]) => {
      const first = TwinDayPage.trace().find((e) => e.kind === 'touch' && e.x === x && e.y === y).frame;
      const held = TwinDayPage.figures.frameWork.filter(([frame]) => frame >= first);
      const span = held[held.length - 1][1] - held[0][1];
      const work = held.map((r) => r[2]).sort((a, b) => a - b);
      return { frames: held.length, framesPerSecond: (held.length - 1) / (span / 1000),
        workMedianMs: work[Math.floor(work.length / 2)], workP90Ms: work[Math.floor(work.length * 0.9)] };
    }, [toyX, toyY]);
    return { first_menu_frame_ms: firstVisit, from_worker_ms: { median: median(revisits), all: revisits },
      play_frames_per_second: round(play.framesPerSecond), play_frames: play.frames,
      play_work_ms: { median: round(play.workMedianMs, 2), p90: round(play.workP90Ms, 2) } };
  }, VIEW);
}

const { server, base } = await serve(webDir, {
  '/scripts/bench-play.script': (req, res) => res.end(playScriptSource()),
});
const out = { machine: { cpus: os.cpus().length, affinity: process.env.TWINDAY_PIN || 'not pinned',
  load_average_at_start: os.loadavg().map((x) => round(x)), date: new Date().toISOString() }, engines: {} };
try {
  for (const engine of Object.keys(ENGINES)) {
    const f = await engineFigures(engine, base);
    out.engines[engine] = f;
    console.log(`${ENGINES[engine]}: first menu frame ${f.first_menu_frame_ms} ms, from the worker ${f.from_worker_ms.median} ms ` +
        `(${f.from_worker_ms.all.join(', ')}), Play ${f.play_frames_per_second} frames/s ` +
        `(game work ${f.play_work_ms.median} ms median, ${f.play_work_ms.p90} p90)`);
  }
} finally {
  server.close();
}
if (outFile) fs.writeFileSync(outFile, `${JSON.stringify(out, null, 2)}\n`);
