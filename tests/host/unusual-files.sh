#!/usr/bin/env bash
# The launcher where a user put something other than a small regular file: a FIFO at
# the settings, the parents' file or the script (opening one for reading waits for a
# writer forever), or a file larger than its format can hold. Each case must end by
# itself (a run that hangs is killed after 60 s and fails) with the status given and
# one stderr line containing the text given.
#   unusual-files.sh TWINDAY
set -uo pipefail
twinday=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0 passed=0

# name, expected status, expected text, set-up (run in the case's folder, which holds
# w/ the writable folder and s, a good script), then the launcher's extra arguments.
check() {
  local name=$1 want=$2 text=$3 setup=$4
  shift 4
  local dir="$root/$(printf '%s' "$name" | tr -c 'a-zA-Z0-9' _)"
  mkdir -p "$dir/w"
  printf 'wait 0.5\n' > "$dir/s"
  (cd "$dir" && eval "$setup")
  (cd "$dir" && SDL_AUDIODRIVER=dummy timeout 60 "$twinday" --headless --no-host --writable-dir "$dir/w" "$@" \
    >/dev/null 2>"$dir/err")
  local status=$?
  if [ "$status" -eq "$want" ] && [ "$(grep -cF -- "$text" "$dir/err")" -eq 1 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: status %s (want %s); stderr:\n%s\n(wanted one line with: %s)\n' \
      "$name" "$status" "$want" "$(tail -n 5 "$dir/err")" "$text"
  fi
}

check "settings.xml is a FIFO" 0 "w/settings.xml is unusable (not a regular file)" \
  'mkfifo w/settings.xml' --script s
check "parents.conf is a FIFO" 0 "parents.conf: not a regular file" \
  'mkfifo w/parents.conf' --script s
check "the script is a FIFO" 1 "cannot read the script $root/the_script_is_a_FIFO/f: not a regular file" \
  'mkfifo f' --script "$root/the_script_is_a_FIFO/f"
check "the script is a device" 1 "cannot read the script /dev/zero: not a regular file" \
  ':' --script /dev/zero
check "settings.xml over 1 MiB" 0 "bytes a settings file may be" \
  '{ printf "<settings version=\"1\">"; head -c 1100000 /dev/zero | tr "\0" " "; printf "</settings>"; } > w/settings.xml' \
  --script s
check "parents.conf over 64 KiB" 0 "parents.conf: larger than" \
  'head -c 70000 /dev/zero | tr "\0" "#" > w/parents.conf' --script s
check "script over 8 MiB" 1 "cannot read the script $root/script_over_8_MiB/big: larger than 8388608 bytes" \
  'yes "wait 0" | head -n 1300000 > big' --script "$root/script_over_8_MiB/big"

echo "unusual-files: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
