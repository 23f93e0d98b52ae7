#!/usr/bin/env bash
# The launcher with a script it cannot play: each case is a script (printf format, so
# control bytes can be written as \NNN) and the last line expected on stderr, byte for
# byte; the run must end with status 2 and that message, the bad bytes shown escaped.
#   bad-script.sh TWINDAY
set -uo pipefail
twinday=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0 passed=0

check() {  # name, script (printf format), expected message after "twinday: <file>: "
  local name=$1 script=$2 expected=$3
  printf "$script" > "$dir/s"
  local out status
  (cd "$dir" && SDL_AUDIODRIVER=dummy "$twinday" --headless --no-host --writable-dir "$dir/w" --script s \
    2>"$dir/err" >/dev/null)
  status=$?
  out=$(tail -n 1 "$dir/err")  # the game's own log lines come before
  if [ "$status" -eq 2 ] && [ "$out" = "twinday: s: $expected" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: status %s, said:\n%s\nexpected status 2 and:\ntwinday: s: %s\n' "$name" "$status" "$out" "$expected"
  fi
}

check "unknown command"     'wait 1\nfoo\n'        "line 2: unknown command 'foo'"
check "NUL inside a number" 'tap 1\0002 5\n'       "line 1: '1\\x002' is not a number"
check "control byte"        'tap 1 5\033[2J\n'     "line 1: '5\\x1b[2J' is not a number"
check "bytes outside ASCII" 'wait 1\n\377\376 1\n' "line 2: unknown command '\\xff\\xfe'"
check "too many numbers"    'tap 1 2 3\n'          "line 1: tap takes 2 numbers, not 3"
check "a picture not shown" 'tap @nothing.png\n'   "line 1: no visible node shows nothing.png"

echo "bad-script: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
