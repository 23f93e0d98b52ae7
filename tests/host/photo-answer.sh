#!/usr/bin/env bash
# The photo and the certificate through the launcher, headless, with each host outcome:
# the host keeps the copies (a usable pictures folder), the host fails ("<pictures>/Twin
# Day" is a plain file), and no host at all. Afterwards: what the parent was told, and
# that every picture still exists somewhere — in the pictures folder when the host
# confirmed it, else in the game's own "photos" folder — with nothing overwritten — and
# that only our own stale half-copied photos were cleared from the pictures folder.
# Each case runs at 1024x768 and 568x320.
#   photo-answer.sh TWINDAY
set -uo pipefail
twinday=$(realpath "$1")
here="$(cd "$(dirname "$0")" && pwd)"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:handle_segv=0"
cat > "$dir/script" <<'SCRIPT'
wait 2.5
tap @BT_Play_1_1-ipad.png
wait 0.5
tap @BT_Next_1_1-ipad.png
wait 0.5
tap @BT_Next_1_1-ipad.png
wait 0.5
tap @BT_Next_1_1-ipad.png
wait 0.5
tap @BT_Next_1_1-ipad.png
wait 0.5
tap @BT_Next_1_1-ipad.png
wait 0.5
tap @L_BT_Camera-ipad.png
wait 1.5
tap @L_BT_Camera-ipad.png
wait 0.5
SCRIPT

count() { find "$1" -maxdepth 1 -type f -name '*.png' 2>/dev/null | wc -l; }
fail() { failed=1; echo "FAIL $case: $*"; }

# case: name, size, expected message, pictures kept by the host, pictures kept by the game
check() {
  case=$1-$2
  local size=$2 message=$3 inPictures=$4 inGame=$5
  shift 5
  local w="$dir/$case/w" p="$dir/$case/p"
  mkdir -p "$w" "$p"
  local opts=(--size "$size" --photos "$p")
  case $1 in
    --host-keeps)
      # Left by copies killed half way: ours and old are removed at start; a fresh one
      # (another game copying now) and anything not named by us stay.
      mkdir "$p/Twin Day"
      touch -d '2 hours ago' "$p/Twin Day/.twinday-killed.tmp" "$p/Twin Day/notes.tmp"
      touch "$p/Twin Day/.twinday-copying.tmp" ;;
    --host-fails) printf 'not a folder' > "$p/Twin Day" ;;
    --no-host) opts+=(--no-host) ;;
  esac
  local lsan="print_suppressions=0"
  [ "$1" = --no-host ] || lsan="use_tls=0:suppressions=$here/../sanitizer/lsan.supp:$lsan"
  LSAN_OPTIONS="$lsan" SDL_AUDIODRIVER=dummy "$twinday" --headless --writable-dir "$w" --script "$dir/script" \
    --trace "$dir/$case/trace" "${opts[@]}" >/dev/null 2>"$dir/$case/err" || fail "exit status $?"
  local said
  said=$(grep '"kind":"message"' "$dir/$case/trace" | sed 's/.*"text":"\([^"]*\)".*/\1/' | paste -sd '|')
  [ "$said" = "$message" ] || fail "the parent was told '$said', not '$message'"
  [ "$(grep -c '"kind":"capture".*"ok":true' "$dir/$case/trace")" = 2 ] || fail "not both pictures were written"
  [ "$(count "$p/Twin Day")" = "$inPictures" ] || fail "$(count "$p/Twin Day") pictures in the pictures folder, not $inPictures"
  [ "$(count "$w/photos")" = "$inGame" ] || fail "$(count "$w/photos") pictures in the game's folder, not $inGame"
  if [ "$1" = --host-keeps ]; then
    [ -e "$p/Twin Day/.twinday-killed.tmp" ] && fail "a stale half-copied photo was left in the pictures folder"
    [ -e "$p/Twin Day/.twinday-copying.tmp" ] && [ -e "$p/Twin Day/notes.tmp" ] || fail "a file not stale or not ours was removed"
  fi
  if [ "$inGame" = 2 ]; then
    # The photo kept first, the certificate second, and the capture file is the certificate.
    cmp -s "$w/photos/TwinDay-2.png" "$w/screeshot.png" || fail "the certificate kept is not the last picture"
    cmp -s "$w/photos/TwinDay-1.png" "$w/screeshot.png" && fail "the photo was not kept apart from the certificate"
  fi
  [ $failed = 0 ] && echo "ok $case"
}

for size in 1024x768 568x320; do
  check host-keeps "$size" "Photo saved SuccessFull" 2 0 --host-keeps
  check host-fails "$size" "Photo not saved" 0 2 --host-fails
  check no-host "$size" "Photo not saved" 0 2 --no-host
done
[ $failed = 0 ] || tail -n 5 "$dir"/*/err
exit $failed
