#!/bin/sh
# The browser build in Chromium, WebKit and Firefox (bench/engines_bench.mjs), in one run
# on the same cores. JSON in BUILD_WEB_DIR/bench-results/engines-<cores>.json
# (bench/results/ with RECORD=1).
#   PIN=0,1 bench/run_engines_bench.sh BUILD_WEB_DIR [RUNS]
# PIN defaults to 0,1 (two cores). About 6 minutes.
set -eu
web=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ "${RECORD:-0}" = 1 ]; then out="$here/results"; else out="$web/bench-results"; fi
mkdir -p "$out"
pin=${PIN:-0,1}
TWINDAY_PIN=$pin taskset -c "$pin" node "$here/engines_bench.mjs" "$web" "$out/engines-pin$pin.json" "${2:-3}"
