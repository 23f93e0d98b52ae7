// The browser hears the sounds as the desktop does: the browser build's SDL_mixer (its
// own MP3 decoder, with our gapless patch) decodes every looping sound, and a sound that
// must start at once, sample for sample as the desktop's decoder does (tools/sound_checks.py,
// libmpg123): the same length, no encoder delay in front and no padding behind, so the
// loops join as the asset check measured them (within its limits, assets/src/sounds.py);
// as music the file lasts as long. Runs build-web/tests/sound_probe.js under node, with
// an audio context that plays nothing (no-audio-device.cjs).
//
//   node sound-decoding.test.mjs [BUILD_WEB_DIR]     (default: ../../build-web)
// Exit status 0 when every check passed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { root } from './harness.mjs';

const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const probe = path.join(webDir, 'tests/sound_probe.js');
const noDevice = path.join(root, 'tests/web/no-audio-device.cjs');
const ONE_SAMPLE = 1 / 32768;

// A command's JSON output; when it fails, the last lines it wrote to stderr.
function run(command, args) {
  try {
    return JSON.parse(execFileSync(command, args, { cwd: root, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
  } catch (e) {
    const lines = String(e.stderr || '').split('\n').filter((l) => /error|sound_|usage/i.test(l));
    const said = lines.slice(-2).join(' | ').slice(0, 400);
    throw new Error(`${path.basename(args[0])} failed: ${said || e.message}`);
  }
}
const python = (args) => run('python3', ['-B', ...args]);
const { checks, loops } = python(['-c',
  'import json, sys; sys.path.insert(0, "assets/src"); import sounds; ' +
  'print(json.dumps({"checks": sounds.CHECKS, "loops": sorted(sounds.LOOPS)}))']);
const SOUNDS = [...loops.map((name) => ({ name, loop: true })), { name: 'Laughing.mp3', loop: false }];

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'twinday-sound-'));
let failed = false;
try {
  for (const { name, loop } of SOUNDS) {
    try {
      const file = path.join(webDir, 'assets', name);
      const raw = path.join(scratch, `${name}.raw`);
      const browser = run('node', ['--require', noDevice, probe, file, raw]);
      const held = python(['tools/sound_checks.py', 'compare', file, raw]);
      assert.equal(held.decoded_frames, held.frames, `${name}: as long as the desktop's (${held.frames} frames)`);
      assert.ok(held.max_difference <= 4 * ONE_SAMPLE,
        `${name}: the desktop's samples (off by ${Math.round(held.max_difference / ONE_SAMPLE)} at most)`);
      assert.ok(Math.abs(browser.music_seconds - held.frames / 44100) < 0.001,
        `${name}: as music it lasts ${browser.music_seconds} s, not ${held.frames / 44100} s`);
      if (loop) {
        assert.ok(held.seam_step <= checks.seam_step, `${name}: its join jumps ${held.seam_step.toFixed(2)} x`);
        assert.ok(held.seam_dip_db <= checks.seam_dip_db, `${name}: its join dips ${held.seam_dip_db.toFixed(1)} dB`);
      }
      console.log(`ok ${name}: ${held.frames} frames as on the desktop` +
        (loop ? `; its join: step ${held.seam_step.toFixed(2)}, dip ${held.seam_dip_db.toFixed(1)} dB` : ''));
    } catch (e) {
      failed = true;
      console.log(`FAILED ${name}: ${e.message || e}`);
    }
  }
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
