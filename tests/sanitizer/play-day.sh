#!/usr/bin/env bash
# Plays the day with the built launcher and checks that it got through it cleanly.
#
#   play-day.sh TWINDAY [--size WxH] [--no-host] [--assets DIR] [--script FILE | --no-display | --dead-display]
#
# --assets DIR    pictures and sounds looked for in DIR first (the launcher's --assets)
# --script FILE   headless, playing FILE (default: the walk of the day,
#                 assets/whole-day.script)
# --no-display    no --headless and no script, with DISPLAY and WAYLAND_DISPLAY unset:
#                 the launcher must notice, fall back to headless and play its demo walk
# --dead-display  the same with DISPLAY naming an X display no server answers: the
#                 launcher must say it cannot be opened and play the demo walk headless
#
# Passes when the launcher exits with status 0, its output holds no sanitizer report
# (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer) and no "cannot" from a
# failed save, and the trace reaches the certificate with every picture saved. Every
# run gets a fresh writable folder and photos folder, removed afterwards unless it
# failed. Sanitizer options are set here, so the asan build and a plain one run alike:
#   - handle_segv=0: the Java VM uses SIGSEGV itself (null checks, safepoints);
#   - with the host, LSan's use_tls=0: at exit the VM's threads are still there, and
#     LSan's walk of their dynamic TLS reads garbage and dies ("Tracer caught signal
#     11"); lsan.supp then holds what only TLS points to, and what the VM keeps for
#     good. --no-host runs get the full leak check with no suppressions.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"

twinday="${1:?usage: play-day.sh TWINDAY [--size WxH] [--no-host] [--script FILE | --no-display]}"
shift
[ -x "$twinday" ] || { echo "play-day.sh: no launcher at $twinday" >&2; exit 2; }
twinday="$(cd "$(dirname "$twinday")" && pwd)/$(basename "$twinday")"  # the run happens elsewhere
size=1024x768
host=()
assets=()
script=""
display=yes
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --no-host) host=(--no-host); shift ;;
    --assets) assets=(--assets "$2"); shift 2 ;;
    --script) script="$2"; shift 2 ;;
    --no-display) display=no; shift ;;
    --dead-display) display=dead; shift ;;
    *) echo "play-day.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$script" ]; then
  script="$source_dir/assets/whole-day.script"
fi
script="$(cd "$(dirname "$script")" && pwd)/$(basename "$script")"

work="$(mktemp -d "${TMPDIR:-/tmp}/twinday-day.XXXXXX")"
mkdir -p "$work/data" "$work/photos"
trace="$work/t.jsonl"
out="$work/output.txt"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:handle_segv=0${ASAN_OPTIONS_EXTRA:+:$ASAN_OPTIONS_EXTRA}"
if [ ${#host[@]} -eq 0 ]; then
  export LSAN_OPTIONS="use_tls=0:suppressions=$here/lsan.supp:print_suppressions=0"
else
  export LSAN_OPTIONS="print_suppressions=0"  # no VM: the full check, nothing suppressed
fi
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

label="$size ${host[*]:-with host}"
status=0
if [ "$display" = yes ]; then
  label="$label, $(basename "$script")"
  (cd "$work" && SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" "$twinday" --headless --script "$script" \
     --size "$size" "${host[@]}" "${assets[@]}" --writable-dir "$work/data" --photos "$work/photos" --trace "$trace") \
    >"$out" 2>&1 || status=$?
else
  label="$label, no display"
  unset_display=(-u DISPLAY)
  if [ "$display" = dead ]; then
    # A display number with no server socket and no lock file.
    n=97
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    unset_display=("DISPLAY=:$n")
    label="$label (DISPLAY=:$n, no server)"
  fi
  (cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${unset_display[@]}" "$twinday" --size "$size" "${host[@]}" "${assets[@]}" \
     --writable-dir "$work/data" --photos "$work/photos" --trace "$trace") >"$out" 2>&1 || status=$?
fi

fail() {
  echo "play-day: $label: $1 (output, trace and pictures kept in $work)" >&2
  grep -E -m 40 -A 12 "ERROR: (Address|Leak)Sanitizer|runtime error:|LeakSanitizer has encountered|SUMMARY:" \
    "$out" >&2 || tail -n 20 "$out" >&2
  exit 1
}

[ "$status" -eq 0 ] || fail "exit status $status"
if grep -q -E "ERROR: (Address|Leak)Sanitizer|runtime error:|LeakSanitizer has encountered|SUMMARY: (Address|Undefined)" "$out"; then
  fail "sanitizer report"
fi
if [ "$display" != yes ]; then
  if [ "$display" = no ]; then
    grep -q "no display found; playing the walk of the day without a window" "$out" || fail "no headless fallback message"
  else
    grep -q "the display cannot be opened (DISPLAY=:$n: .*); playing the walk of the day without a window" "$out" ||
      fail "no dead-display message"
  fi
  grep -q "the walk of the day is done" "$out" || fail "the demo walk did not finish"
fi
[ -s "$trace" ] || fail "no trace"
grep -q '"kind":"scene","name":"Certificate"' "$trace" || fail "the trace never reaches the certificate"
grep -q '"kind":"capture".*"ok":true' "$trace" || fail "no picture was saved"
if grep -q '"kind":"capture".*"ok":false' "$trace"; then fail "a picture could not be saved"; fi

scenes=$(grep -o '"kind":"scene","name":"[A-Za-z]*"' "$trace" | sed 's/.*"name":"//; s/"//' | tr '\n' ' ')
echo "play-day: $label: ok — ${scenes% }"
rm -rf "$work"
