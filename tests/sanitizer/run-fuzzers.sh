#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#
#   run-fuzzers.sh [SECONDS_EACH] [BUILD_DIR]      (defaults: 60, build-fuzz)
#
# Each target starts from its seed corpus in tests/sanitizer/corpus/<target>/, plus the
# test fixtures of its kind (the scene scripts, the particle files), and keeps
# what it learns in BUILD_DIR/corpus-<target>/ (so a longer run later goes on from there).
# A finding stops that target and this script with status 1; the input that did it is
# BUILD_DIR/finding-<target>-*, to be replayed with
#   BUILD_DIR/tests/sanitizer/fuzz_<target> BUILD_DIR/finding-<target>-…
# and then kept as a regression case in tests/fuzz/parsers_fuzz_test.cpp.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
build="${2:-$source_dir/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTWINDAY_SANITIZE=ON -DTWINDAY_FUZZERS=ON -DTWINDAY_BUILD_ASSETS=OFF -DTWINDAY_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_script fuzz_plist fuzz_settings

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scratch="$(mktemp -d /dev/shm/twinday-fuzz.XXXXXX 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The fixtures that seed a target beside its own corpus folder.
declare -A fixtures=(
  [script]="$source_dir/tests/scripts/bath.script"
  [plist]="$source_dir/tests/data/particles/spray.plist"
  [settings]=""
)
fuzz() {  # target: runs it for its seconds; status 1 on a finding
  local target=$1 corpus="$build/corpus-$1"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086  # a list of files, split on purpose
  cp -n "$here/corpus/$target/"* ${fixtures[$target]} "$corpus/"
  TMPDIR="$scratch" "$build/tests/sanitizer/fuzz_$target" -max_total_time="$seconds" -max_len=8192 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/finding-$target-" \
    "$corpus" >"$build/fuzz_$target.log" 2>&1
}
# A fuzzer runs on one core: as many run at once as there are cores, so each still has a
# core of its own for its whole time.
targets=(script plist settings)
declare -A pid
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$(nproc)" ]; then wait -n || true; running=$((running - 1)); fi
  echo "fuzz_$target: ${seconds} s"
  fuzz "$target" &
  pid[$target]=$!
  running=$((running + 1))
done
status=0
for target in "${targets[@]}"; do
  if ! wait "${pid[$target]}"; then
    echo "fuzz_$target found something: see $build/fuzz_$target.log and $build/finding-$target-*" >&2
    grep -E -A 20 "ERROR|runtime error|deadly signal|timeout" "$build/fuzz_$target.log" | head -40 >&2 || true
    status=1
  fi
  echo -n "fuzz_$target: "
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz_$target.log" | tr '\n' ' '
  echo
done
exit $status
