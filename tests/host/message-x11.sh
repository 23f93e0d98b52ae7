#!/usr/bin/env bash
# The game's message in a real window (Xvfb, no window manager): once the day reaches the
# certificate's "Photo not saved" (no host), the message is a card drawn in the game's
# own window — it fades in, so frames go on — and neither Ctrl+Alt+Q nor SIGTERM (a
# log-out) waits for it: each ends the game with status 0 within a few seconds. Two
# games play the day side by side, one for each way out.
#   message-x11.sh TWINDAY
set -uo pipefail
twinday=$(realpath "$1")
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=x11-test.sh
source "$(dirname "$0")/x11-test.sh"
start_xvfb message-x11 81

# The shortest way to the certificate's save (whose message is the one looked at), then
# the game waits: the script's Home would take the card away.
sed '/^tap @L_BT_Home/,$d' "$here/../scripts/to-the-pictures.script" >"$work/script"
echo "wait 600" >>"$work/script"

start_game() {  # name
  mkdir -p "$work/$1"
  (cd "$work/$1" && exec "$twinday" --no-host --size 1024x768 --writable-dir "$work/$1/w" --script "$work/script" \
    --trace "$work/$1/trace" >"$work/$1/out" 2>&1) &
  pids+=($!)
  eval "game_$1=$!"
}

# Waits (up to 3 minutes: the script plays in real time) for the message in the trace.
message_up() {  # name
  for _ in $(seq 1800); do
    grep -q '"kind":"message"' "$work/$1/trace" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to 5 s for the game to end; its exit status must be 0.
ends_well() {  # pid
  ends_within "$1" 50
}

# The card: light near the top of the window's middle, where the certificate has its
# photo (a 1024 × 768 window shows the view at its own size). Read off the screen at
# the window's place.
card_shown() {  # window id
  local rgb x y
  read -r x y < <(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
  for _ in $(seq 10); do
    rgb=$(import -window root -crop "1x1+$((x + 512))+$((y + 318))" \
      -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info: 2>/dev/null)
    read -r r g b <<<"$rgb"
    [ "${r:-0}" -gt 235 ] && [ "${g:-0}" -gt 215 ] && [ "${b:-0}" -gt 225 ] && return 0
    sleep 0.2
  done
  echo "  the window's middle is rgb(${rgb:-?}), not the card" >&2
  return 1
}

start_game keys
start_game signal
if ! message_up keys || ! message_up signal; then
  fail "the day did not reach the certificate's message"
  tail -n 3 "$work"/*/out
else
  id=$(xdotool search --onlyvisible --pid "$game_keys" --name "^Twin Day$" 2>/dev/null | head -n 1)
  if [ -z "$id" ]; then
    fail "no window for the game"
  elif ! card_shown "$id"; then
    fail "the message is not drawn in the game's window"
  fi
  # The log-out first: the window left for the keys is then the only one.
  kill -TERM "$game_signal"
  if ends_well "$game_signal"; then passed=$((passed + 1)); else fail "SIGTERM did not end the game while the message was up"; fi
  quit_sent=0
  for _ in $(seq 10); do
    kill -0 "$game_keys" 2>/dev/null || break
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key --delay 100 ctrl+alt+q
    quit_sent=1
    sleep 0.3
  done
  if [ "$quit_sent" = 1 ] && ends_well "$game_keys"; then passed=$((passed + 1)); else fail "Ctrl+Alt+Q did not end the game while the message was up"; fi
fi

echo "message-x11: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
