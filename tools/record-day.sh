#!/bin/bash
# Records what a build of the game gives for the automation scripts that start at the
# main menu (the whole day, the bath, the menu) and for a monkey run: the trace, the log,
# and a scene dump and a screenshot at every "#>" step, at the four exact views and two
# composed ones, with and without the Java host. Two recordings of
# builds that should behave alike are compared with `diff -r`: a reshaping of the code
# keeps them byte for byte.
#
#   tools/record-day.sh GAME OUT_DIR      (GAME: a built twinday binary)
#
# Wall-clock figures in log lines ("40.2 ms", "30.5 MB", "66148 kB") are written as "# ms",
# "# MB", "# kB", the run's folder as DIR, the game's folder as BUILD and the host's time-stamped photo names
# (TwinDay_20261231_215006.png) as TwinDay_N.png in the order they were written, so that only the game's
# behaviour differs.
set -u
game=$(realpath "${1:?usage: record-day.sh GAME OUT_DIR}")
out=${2:?usage: record-day.sh GAME OUT_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(dirname "$game")
sizes="1024x768 2048x1536 1136x640 568x320 1280x800 844x390"
mkdir -p "$out"
out=$(realpath "$out")
status=0

# The script with a dump and a shot after each step marker's first wait.
with_checkpoints() {
  awk '/^#>/ { step++; pending = 1 }
       { print }
       pending && /^wait / { printf "dump %02d.json\nshot %02d.png\n", step, step; pending = 0 }' "$1"
}

normalise() {
  local dir=$1 n=0 f
  if [ -d "$dir/pictures/Twin Day" ]; then
    while read -r f; do
      n=$((n + 1))
      sed -i "s#$f#TwinDay_$n.png#g" "$dir/log.txt" "$dir/trace.jsonl"
      mv "$dir/pictures/Twin Day/$f" "$dir/pictures/Twin Day/TwinDay_$n.png"
    done < <(ls -1tr "$dir/pictures/Twin Day")
  fi
  sed -i -E -e 's/[0-9]+(\.[0-9]+)? (ms|MB|kB)/# \2/g' -e "s#$dir#DIR#g" -e "s#$build#BUILD#g" \
    "$dir/log.txt" "$dir/stdout.txt" "$dir/trace.jsonl"
}

for name in whole-day bath mainmenu monkey; do
  for size in $sizes; do
    for host in host no-host; do
      dir="$out/$name/$size-$host"
      mkdir -p "$dir/writable"
      args=(--headless --size "$size" --trace trace.jsonl --writable-dir writable --photos "$dir/pictures")
      if [ "$name" = monkey ]; then
        args+=(--monkey 7:1000)
      else
        script="$root/tests/scripts/$name.script"
        [ "$name" = whole-day ] && script="$root/assets/whole-day.script"
        with_checkpoints "$script" > "$dir/play.script"
        args+=(--script play.script)
      fi
      [ "$host" = no-host ] && args+=(--no-host)
      (cd "$dir" && "$game" "${args[@]}" > stdout.txt 2> log.txt)
      echo "exit $?" >> "$dir/log.txt"
      normalise "$dir"
      rm -f "$dir/play.script"
      grep -q '^exit 0$' "$dir/log.txt" || { echo "record-day: $name at $size ($host) failed" >&2; status=1; }
    done
  done
done
exit $status
