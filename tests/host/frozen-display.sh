#!/usr/bin/env bash
# A display server that is there but does not answer (an Xvfb stopped with SIGSTOP):
# the game must give up on it within a few seconds, say so in one line and play headless
# instead, ending by itself (a run still going after 60 s fails).
#   frozen-display.sh TWINDAY
set -uo pipefail
twinday=$(realpath "$1")
work=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill -CONT "$xvfb" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

n=91
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=":$n"
Xvfb "$DISPLAY" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null
xdpyinfo >/dev/null 2>&1 || { echo "frozen-display: Xvfb did not start on $DISPLAY"; exit 1; }
kill -STOP "$xvfb"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# In the sanitizer build: memory errors still end the run, but no leak check at exit —
# the D-Bus library keeps global state for good (as in kiosk-x11.sh); leaks are
# play-day.sh's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
SDL_AUDIODRIVER=dummy timeout 60 "$twinday" --no-host --writable-dir "$work/w" --seconds 1 >/dev/null 2>"$work/err"
status=$?
want="twinday: the display cannot be opened (DISPLAY=$DISPLAY: no answer within 5 s); playing the walk of the day without a window"
if [ "$status" -eq 0 ] && [ "$(grep -cxF -- "$want" "$work/err")" -eq 1 ]; then
  echo "frozen-display: passed"
else
  printf 'FAIL: status %s (want 0); stderr:\n%s\n(wanted the line: %s)\n' "$status" "$(tail -n 5 "$work/err")" "$want"
  exit 1
fi
