#!/bin/sh
# Runs every game benchmark and keeps the figures as JSON in BUILD_DIR/bench-results/
# (bench/results/ with RECORD=1, for the figures the docs cite),
# named <tag>-<what>-<cores>.json, each with the machine it ran on.
#   bench/run_game_bench.sh BUILD_DIR TAG            all cores
#   PIN=0,1 bench/run_game_bench.sh BUILD_DIR TAG    pinned (taskset), e.g. to 2 cores
#   WHAT="switch capture" ... ; MEMORY=0 ...   a part only
# About 6 minutes on all cores (the frame walk and ten idle minutes dominate).
set -eu
build=$(cd "$1" && pwd)
tag=$2
here=$(cd "$(dirname "$0")" && pwd)
# Figures go to the build folder; RECORD=1 keeps them in bench/results/ for the docs.
if [ "${RECORD:-0}" = 1 ]; then out="$here/results"; else out="$build/bench-results"; fi
mkdir -p "$out"
if [ -n "${PIN:-}" ]; then run="taskset -c $PIN"; cores="pin$PIN"; else run=""; cores="all$(nproc)"; fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$build"
for what in ${WHAT:-frames switch capture idle}; do
  $run bench/game_bench "$what" --json "$out/$tag-$what-1024x768-$cores.json"
done
$run bench/game_bench capture --size 2048x1536 --json "$out/$tag-capture-2048x1536-$cores.json"
if [ "${MEMORY:-1}" = 1 ]; then
  $run bench/game_bench memory --walks 100 --json "$out/$tag-memory-$cores.json"
fi
env -u DISPLAY $run bench/startup_bench --runs 10 --json "$out/$tag-startup-headless-$cores.json"
if command -v xvfb-run >/dev/null; then
  xvfb-run -a env -u SDL_VIDEODRIVER $run bench/startup_bench --runs 10 --json "$out/$tag-startup-window-$cores.json"
fi
