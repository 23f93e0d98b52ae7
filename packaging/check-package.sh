#!/usr/bin/env bash
# Checks the Debian package of a finished build, the way CI runs it:
#   bash packaging/check-package.sh [BUILD_DIR]     (default: build)
# Builds twinday_*.deb with CPack, unpacks it with dpkg-deb -x into a scratch folder (no
# root-level install, no chroot), checks what is in it and what it depends on, then
# plays the walk of the day headless from the unpacked copy: once without the Java
# host, once with it (which must load the unpacked class folder and store the photo).
# Fails when anything is missing, a run fails, or a trace does not reach the
# certificate.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/twinday-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package check: $*" >&2
  exit 1
}

# ---- Build and unpack -------------------------------------------------------------------
if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack failed"
fi
debs=("$scratch"/out/twinday_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no twinday_*.deb"
deb=${debs[0]}
root=$scratch/root
dpkg-deb -x "$deb" "$root"

# ---- Contents and dependencies ----------------------------------------------------------
expected=(
  usr/bin/twinday
  usr/share/twinday/classes/com/vorlent/plumtikabloom/AppActivity.class
  usr/share/twinday/jvm.cfg
  usr/share/twinday/demo-day.script
  usr/share/applications/twinday.desktop
  usr/share/man/man6/twinday.6.gz
  usr/share/icons/hicolor/48x48/apps/twinday.png
  usr/share/icons/hicolor/64x64/apps/twinday.png
  usr/share/icons/hicolor/128x128/apps/twinday.png
  usr/share/icons/hicolor/256x256/apps/twinday.png
  usr/share/icons/hicolor/scalable/apps/twinday.svg
)
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
if [ -d "$build/assets" ] && [ -n "$(ls -A "$build/assets")" ]; then
  [ -d "$root/usr/share/twinday/assets" ] || fail "the built assets are not in the package"
fi
[ "$(dpkg-deb -f "$deb" Package)" = twinday ] || fail "the package is not called twinday"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libpugixml1v5 libspng0 \
               openjdk-17-jre-headless; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
if command -v desktop-file-validate >/dev/null; then
  report=$(desktop-file-validate "$root/usr/share/applications/twinday.desktop" 2>&1) ||
    fail "the menu entry does not validate: $report"
  [ -z "$report" ] || fail "the menu entry has warnings: $report"
fi
gzip -t "$root/usr/share/man/man6/twinday.6.gz" || fail "the man page is not a gzip file"

# ---- The walk of the day from the unpacked copy ------------------------------------------
# walk NAME [OPTIONS...]: plays demo-day.script in $scratch/NAME and checks its trace.
walk() {
  local name=$1 dir=$scratch/$1
  shift
  mkdir -p "$dir"
  if ! (cd "$dir" && "$root/usr/bin/twinday" --headless "$@" \
          --script "$root/usr/share/twinday/demo-day.script" \
          --writable-dir "$dir/w" --trace "$dir/t.jsonl" >"$dir/log" 2>&1); then
    tail -20 "$dir/log" >&2
    fail "the $name walk failed"
  fi
  python3 - "$dir/t.jsonl" "$name" "$root/usr/share/twinday/classes" "$dir/photos" <<'EOF' || fail "the $name walk's trace is wrong"
import json, sys
trace, name, classes, photos = sys.argv[1:]
lines = [json.loads(line) for line in open(trace, encoding="utf-8")]
scenes = [l["name"] for l in lines if l["kind"] == "scene"]
logs = [l["text"] for l in lines if l["kind"] == "log"]
ok = True
def need(cond, what):
    global ok
    if not cond:
        print(f"package check, {name} walk: {what}", file=sys.stderr)
        ok = False
need("Certificate" in scenes, f"never reached the certificate; scenes: {scenes}")
if name == "host":
    need(any("Java host ready" in t and f"(class path {classes})" in t for t in logs),
         f"the Java host did not start from {classes}: " + "; ".join(t for t in logs if "Java host" in t))
    stored = [l["detail"] for l in lines if l["kind"] == "host-did" and l["method"] == "TakeCamera"]
    need(any(d.startswith(f"stored {photos}/Twin Day/") for d in stored),
         f"the photo was not stored under {photos}: {stored}")
else:
    need(not any("Java host ready" in t for t in logs), "--no-host started a Java host")
sys.exit(0 if ok else 1)
EOF
}
walk no-host --no-host
walk host --photos "$scratch/host/photos"

size=$(stat -c %s "$deb")
echo "package check: $(basename "$deb") ($((size / 1024)) KiB) unpacked, the day walked with and without the host"
