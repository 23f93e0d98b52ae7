#!/usr/bin/env bash
# Kiosk mode under a real X server (Xvfb), without and with a window manager (openbox):
# the window must come to cover the whole screen, and Ctrl+Alt+Q (sent with xdotool) must
# end the game with status 0. A window taken away (minimised, unmapped) must come back
# drawing and taking taps: a frame that is not black, and a tap in the trace.
# Each wait is bounded; a case that does not get there fails.
#   kiosk-x11.sh TWINDAY
set -uo pipefail
twinday=$(realpath "$1")
# shellcheck source=x11-test.sh
source "$(dirname "$0")/x11-test.sh"
start_xvfb kiosk-x11 71

# Waits (up to 30 s: a loaded CI machine starts the game slowly) until the game's window
# covers the screen; prints its id.
covering_window() {
  local id geometry
  for _ in $(seq 300); do
    id=$(xdotool search --name "^Twin Day$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      geometry=$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /Width:/{w=$NF} /Height:/{h=$NF} /Map State/{m=$NF} END{print x, y, w, h, m}')
      if [ "$geometry" = "0 0 1280 800 IsViewable" ]; then echo "$id"; return 0; fi
    fi
    sleep 0.1
  done
  echo "window: ${id:-none} at ${geometry:-?}; the screen holds:" >&2
  xwininfo -root -children 2>&1 | tail -n +6 >&2
  return 1
}

# Sends the quit chord and waits (up to 10 s) for the game to end with status 0.
quits() {
  local pid=$1 id=$2
  for _ in $(seq 20); do
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key --delay 100 ctrl+alt+q
    ends_within "$pid" 5
    local status=$?
    [ "$status" -ne 124 ] && return "$status"
  done
  return 1
}

start_game() {
  mkdir -p "$work/w"
  rm -f "$work/trace"
  "$twinday" --kiosk --no-host --writable-dir "$work/w" --trace "$work/trace" >"$work/out" 2>&1 &
  game=$!
}

# Whether the window shows a picture (not black) and a tap on it reaches the game (a
# touch in the trace), within 10 s.
draws_and_takes_taps() {
  local id=$1 before mean
  for _ in $(seq 20); do
    mean=$(import -window "$id" -colorspace Gray -format "%[fx:mean]" info: 2>/dev/null)
    awk -v m="${mean:-0}" 'BEGIN{exit !(m > 0.1)}' && break
    sleep 0.5
  done
  awk -v m="${mean:-0}" 'BEGIN{exit !(m > 0.1)}' || { echo "the window stays black (mean ${mean:-?})" >&2; return 1; }
  before=$(grep -c '"kind":"touch"' "$work/trace")
  for _ in $(seq 20); do
    xdotool mousemove --window "$id" 640 400 click 1 2>/dev/null
    sleep 0.5
    [ "$(grep -c '"kind":"touch"' "$work/trace")" -gt "$before" ] && return 0
  done
  echo "no tap reached the game" >&2
  return 1
}

# One way of taking the window away, under the window manager now running (or none).
#   taken_away NAME XDOTOOL-COMMAND
taken_away() {
  local name=$1 how=$2
  start_game
  if ! id=$(covering_window); then
    fail "$name: the window never covered the screen"
  else
    sleep 1  # the menu is up
    xdotool "$how" "$id"
    sleep 0.5
    if ! id=$(covering_window); then
      fail "$name: the window did not come back over the screen"
    elif ! draws_and_takes_taps "$id"; then
      fail "$name: the window came back but the game stayed still"
    elif ! quits "$game" "$id"; then
      fail "$name: Ctrl+Alt+Q did not end the game"
    else
      passed=$((passed + 1))
    fi
  fi
  kill "$game" 2>/dev/null
}

# 1. A bare X server: nobody carries out the fullscreen request.
start_game
if id=$(covering_window); then
  if quits "$game" "$id"; then passed=$((passed + 1)); else fail "no window manager: Ctrl+Alt+Q did not end the game"; fi
else
  fail "no window manager: the window never covered the screen"
fi
kill "$game" 2>/dev/null

taken_away "no window manager, unmapped" windowunmap

# 2. Under openbox: minimised (iconified) or unmapped, the window comes back.
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
taken_away "openbox, minimised" windowminimize
taken_away "openbox, unmapped" windowunmap

echo "kiosk-x11: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
