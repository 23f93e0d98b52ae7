#!/usr/bin/env bash
# The launcher over bad input, meant for the ASan+UBSan build (docs/reliability.md):
#   1. the whole day with the picture bombs of tests/data/pictures/ in place of five
#      pictures at once (the menu and bath backgrounds, the towel, the tub, the shower's
#      particle texture) — each must be refused from its header and the day still
#      reach the certificate, with no sanitizer report (play-day.sh checks);
#   2. the bad scripts of tests/host/bad-script.sh and the FIFOs, devices and oversized
#      files of tests/host/unusual-files.sh, with the sanitizer options set: a report
#      aborts the run, and its exit status then fails the case.
# Without the Java host, so the leak check is the full one.
#   bad-inputs.sh TWINDAY
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
twinday="$(realpath "${1:?usage: bad-inputs.sh TWINDAY}")"
pictures="$source_dir/tests/data/pictures"

work="$(mktemp -d "${TMPDIR:-/tmp}/twinday-bad.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp "$pictures/claims-65500x65500.jpg" "$work/BG_Splash_1_1-ipad.jpg"
cp "$pictures/real-3000x3000.png" "$work/Pg_3_Background_1_1-ipad.jpg"
cp "$pictures/claims-65535x65535.png" "$work/Towel_1_1-ipad.png"
cp "$pictures/claims-1000000x1000000.png" "$work/Bath_Tubs_1_1-ipad.png"
cp "$pictures/claims-65535x65535.png" "$work/particle_droplet.png"
bash "$here/play-day.sh" "$twinday" --no-host --assets "$work"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:handle_segv=0"
export LSAN_OPTIONS="print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
bash "$source_dir/tests/host/bad-script.sh" "$twinday"
bash "$source_dir/tests/host/unusual-files.sh" "$twinday"
