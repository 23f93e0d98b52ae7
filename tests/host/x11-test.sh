# What the tests under a real X server share (sourced): a scratch folder `work`, the
# processes to end at exit (`pids`), the pass/fail counts with fail(), ends_within
# PID TENTHS (the game's exit status once it has ended, 124 while it runs on), and start_xvfb
# NAME FIRST, which starts Xvfb (1280 × 800) on the first free display from FIRST,
# exports DISPLAY and leaves SDL to the X driver with dummy audio. In the sanitizer
# build: memory errors still end the run, but no leak check at exit — the X and D-Bus
# libraries keep global state for good, and leaks are play-day.sh's.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failed=0 passed=0
fail() {
  failed=$((failed + 1))
  echo "FAIL $1"
  [ -f "$work/out" ] && tail -n 5 "$work/out"
}

ends_within() {  # pid tenths-of-a-second
  for _ in $(seq "$2"); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      return $?
    fi
    sleep 0.1
  done
  return 124
}

start_xvfb() {
  local name=$1 n=$2
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null
  xdpyinfo >/dev/null 2>&1 || { echo "$name: Xvfb did not start on $DISPLAY"; exit 1; }
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}
