#!/usr/bin/env bash
# The launcher where a user put something other than a small regular file: a FIFO at
# the settings, the parents' file or the script (opening one for reading waits for a
# writer forever), or a file larger than its format can hold; a FIFO, a device node, a
# folder or a link where a script's shot or dump, or the trace, is to be written (only
# a regular file is ever replaced, a link is written through). Each case must end by
# itself (a run that hangs is killed after 60 s and fails) with the status given and
# one stderr line containing the text given, and then pass its check (run in the
# case's folder, true when not given). Device nodes are made in the case's folder
# (mknod needs root; those cases are skipped without it), never under /dev.
#   unusual-files.sh TWINDAY
set -uo pipefail
twinday=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0 passed=0

# name, expected status, expected text, set-up (run in the case's folder, which holds
# w/ the writable folder and s, a good script; status 77 skips the case), then the
# launcher's extra arguments. $after, when set, is the check; $fsize, when set, limits
# the files the run writes to that many KiB (as a full disk would, without one). An
# empty text means no line that reports a failure (the sanitizer build adds a notice of
# its own).
skipped=0
check() {
  local name=$1 want=$2 text=$3 setup=$4
  shift 4
  local dir="$root/$(printf '%s' "$name" | tr -c 'a-zA-Z0-9' _)"
  mkdir -p "$dir/w"
  printf 'wait 0.5\n' > "$dir/s"
  (cd "$dir" && eval "$setup") 2>/dev/null
  if [ $? -eq 77 ]; then
    skipped=$((skipped + 1))
    printf 'skip %s: cannot be set up here\n' "$name"
    return
  fi
  local limit=()
  [ -n "${fsize:-}" ] && limit=(bash -c 'trap "" XFSZ; ulimit -f "$0"; exec "$@"' "$fsize")
  (cd "$dir" && SDL_AUDIODRIVER=dummy timeout 60 "${limit[@]}" "$twinday" --headless --no-host --writable-dir "$dir/w" "$@" \
    >/dev/null 2>"$dir/err")
  local status=$?
  local lines
  if [ -n "$text" ]; then
    lines=$(grep -cF -- "$text" "$dir/err")
  else
    lines=$((1 - $(grep -cE 'refusing|cannot write|cannot create|incomplete|not a regular file|unusable' "$dir/err")))
  fi
  if [ "$status" -eq "$want" ] && [ "$lines" -eq 1 ] &&
    (cd "$dir" && eval "${after:-true}"); then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: status %s (want %s); stderr:\n%s\n(wanted one line with: %s)\n' \
      "$name" "$status" "$want" "$(tail -n 5 "$dir/err")" "$text"
  fi
}

check "settings.xml is a FIFO" 0 "w/settings.xml cannot be read (not a regular file)" \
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


# Where the game writes: shot, dump and the trace at things that are not files.
# kind:the test that it is still there:how it is made
for target in "FIFO:-p:mkfifo t" "device node:-c:mknod t c 1 7 || exit 77" "folder:-d:mkdir t"; do
  kind=${target%%:*} rest=${target#*:}
  still=${rest%%:*} make=${rest#*:}
  reason="not a regular file"
  [ "$kind" = folder ] && reason="Is a directory"
  after="[ $still t ]"
  check "shot at a $kind" 2 "refusing to write $root/shot_at_a_${kind// /_}/t: $reason" \
    "$make; printf 'wait 0.1\nshot t\n' > s" --script s
  check "dump at a $kind" 2 "refusing to write $root/dump_at_a_${kind// /_}/t: $reason" \
    "$make; printf 'wait 0.1\ndump t\n' > s" --script s
  check "trace at a $kind" 2 "refusing to write the trace t: $reason" "$make" --script s --trace t
  after=
done
# A link is written through: the file it leads to is replaced, the link stays.
after='[ -L t ] && [ -L w/settings.xml ] && grep -q "\"type\"" real/t && grep -q SoundOn real/settings.xml'
check "links to the trace, the dump and the settings" 0 "" \
  'mkdir real; ln -s real/t t; ln -s ../real/settings.xml w/settings.xml; printf "wait 0.1\ndump t\n" > s' \
  --script s
after='[ -L t ] && grep -q "\"kind\"" real/t'
check "a link as the trace" 0 "" 'mkdir real; ln -s real/t t' --script s --trace t
after=
# The trace lost: a file size limit (a full disk, for a test) cuts it short.
fsize=4  # KiB: the trace outgrows it, the short stderr does not
check "a trace cut short" 1 "the trace t is incomplete: File too large" \
  'for i in $(seq 40); do echo "tap 100 100"; done > s' --script s --trace t
fsize=
check "--assets is a file" 2 "--assets s is not a folder" ':' --assets s --script s
# A script with nothing to play ends as one that is over (it used to run for ever).
check "an empty script" 0 "" ': > s' --script s
check "a script of comments only" 0 "" 'printf "# nothing\n\n   # to do\n" > s' --script s

# What a killed write left in the kept photos' folder goes at start, as in the others.
after='[ ! -e w/photos/.TwinDay-1.png.tmp-a1B2c3 ] && [ -e w/photos/TwinDay-1.png ]'
check "a killed write's file among the kept photos" 0 "removed 1 temporary file left by an interrupted write" \
  'mkdir w/photos; touch w/photos/TwinDay-1.png; touch -d "-2 hours" w/photos/.TwinDay-1.png.tmp-a1B2c3' --script s
after=

echo "unusual-files: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
