#!/usr/bin/env bash
# A long headless run ends on SIGTERM and on Ctrl-C (SIGINT) as a windowed one does: exit
# status 0, the settings written. The script turns the music off, then waits far longer
# than any run; the signal comes once the trace shows the setting. Each case: a name,
# the signal, the launcher's extra options.
#   signal-ends-run.sh TWINDAY
set -uo pipefail
set -m  # background jobs keep SIGINT (without job control they would ignore it)
twinday=$(realpath "$1")
here="$(cd "$(dirname "$0")" && pwd)"
# Sanitizer builds: the options of tests/sanitizer/play-day.sh (the VM needs them).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:handle_segv=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
{
  printf 'wait 0.5\ntap @BT_Sound_On_1_1-ipad.png\n'
  for _ in $(seq 1000); do echo "wait 86400"; done
} > "$dir/script"

check() {  # name, signal, extra launcher options
  local name=$1 signal=$2; shift 2
  local w="$dir/$name"
  local lsan="print_suppressions=0"
  case " $* " in *" --no-host "*) ;; *) lsan="use_tls=0:suppressions=$here/../sanitizer/lsan.supp:$lsan" ;; esac
  LSAN_OPTIONS="$lsan" SDL_AUDIODRIVER=dummy "$twinday" --headless --writable-dir "$w" --script "$dir/script" \
    --trace "$dir/$name.trace" "$@" 2>"$dir/$name.err" >/dev/null &
  local pid=$!
  for _ in $(seq 600); do  # the game's start, up to a minute on a busy machine
    grep -q '"key":"SoundOn","kind":"setting","t":[0-9.e-]*,"value":false' "$dir/$name.trace" 2>/dev/null && break
    sleep 0.1
  done
  kill "-$signal" "$pid"
  for _ in $(seq 300); do  # ended within half a minute, or it ignored the signal
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  wait "$pid"
  local status=$?
  if [ "$status" -ne 0 ] || ! grep -q 'key="SoundOn" value="false"' "$w/settings.xml" 2>/dev/null; then
    failed=1
    printf 'FAIL %s (SIG%s): status %s, settings:\n%s\nlog:\n%s\n' "$name" "$signal" "$status" \
      "$(cat "$w/settings.xml" 2>&1)" "$(tail -n 5 "$dir/$name.err")"
  else
    echo "ok $name"
  fi
}

check term-no-host TERM --no-host
check int-no-host INT --no-host
check term-with-host TERM
check int-with-host INT
exit $failed
