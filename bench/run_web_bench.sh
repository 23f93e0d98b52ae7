#!/bin/sh
# The browser benchmark (bench/web_bench.mjs) beside the desktop build, in one run, on
# the same cores: the desktop's frame walk (software, and OpenGL through Mesa under the
# `offscreen` driver) for Play's busiest frame, then the browser's figures, which take
# the desktop's Play figures for their ratio. JSON in BUILD_DIR/bench-results/
# (bench/results/ with RECORD=1):
#   <tag>-frames-1024x768-<cores>.json, <tag>-frames-opengl-1024x768-<cores>.json,
#   <tag>-web-1024x768-<cores>.json
#   PIN=0,1 bench/run_web_bench.sh BUILD_DIR BUILD_WEB_DIR TAG [RUNS]
# PIN defaults to 0,1 (two cores). About 15 minutes with 3 runs.
set -eu
build=$(cd "$1" && pwd)
web=$(cd "$2" && pwd)
tag=$3
runs=${4:-3}
here=$(cd "$(dirname "$0")" && pwd)
# Figures go to the build folder; RECORD=1 keeps them in bench/results/ for the docs.
if [ "${RECORD:-0}" = 1 ]; then out="$here/results"; else out="$build/bench-results"; fi
mkdir -p "$out"
pin=${PIN:-0,1}
cores="pin$pin"
run="taskset -c $pin"
software="$out/$tag-frames-1024x768-$cores.json"
opengl="$out/$tag-frames-opengl-1024x768-$cores.json"
(cd "$build" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $run bench/game_bench frames --json "$software")
(cd "$build" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $run bench/game_bench frames --window --every 8 --json "$opengl")
$run node "$here/web_bench.mjs" "$web" "$build" "$out/$tag-web-1024x768-$cores.json" --runs "$runs" \
  --desktop-frames "$software" --desktop-frames "$opengl"
