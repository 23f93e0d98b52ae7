// What the browser benchmarks play for Play's busiest frames: the day's script up to
// the tap on the toy at 350,55 (where game_bench finds Play's busiest frame), then that
// toy tapped again every 2 s, HOLD_TAPS times in all.
import fs from 'node:fs';
import path from 'node:path';
import { root } from '../tests/web/harness.mjs';

export const BUSIEST_TOY = 'tap 350 55';
const HOLD_TAPS = 8;
export function playScriptSource() {
  const lines = fs.readFileSync(path.join(root, 'assets/whole-day.script'), 'utf8').split('\n');
  const playAt = lines.findIndex((l) => l.startsWith('#> Play'));
  const toyAt = lines.findIndex((l, i) => i > playAt && l.trim() === BUSIEST_TOY);
  if (playAt < 0 || toyAt < 0) throw new Error(`whole-day.script has no "${BUSIEST_TOY}" in Play`);
  const out = lines.slice(0, toyAt + 1).filter((l) => !/^shot /.test(l));
  for (let i = 1; i < HOLD_TAPS; i += 1) out.push('wait 2', BUSIEST_TOY);
  out.push('wait 2');
  return `${out.join('\n')}\n`;
}
