#!/usr/bin/env bash
# Twin Day set-up: installs what is missing (Debian 12, as root), builds, then
#   bash setup.sh play   opens the game (without a display: plays the day headless)
#   bash setup.sh test   runs the tests (the browser build's too)
#   bash setup.sh web    builds the browser version and serves it on 127.0.0.1
#                        (TWINDAY_WEB_PORT, default 8080)
#   bash setup.sh deps   only installs what is missing (everything the three above use)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libpugixml-dev nlohmann-json3-dev libspng-dev libjpeg-dev
  libgtest-dev libbenchmark-dev
  openjdk-17-jdk-headless
  python3 librsvg2-bin imagemagick webp sox libsox-fmt-mp3 lame libmpg123-0 fonts-comfortaa
  xvfb openbox xdotool x11-utils libx11-dev
)

# The browser build: Debian's Emscripten, and for its tests Debian's Chromium, WebKitGTK
# (its WebDriver and MiniBrowser) and Firefox ESR, Firefox with a PulseAudio null sink
# (both under Xvfb, above). Node and npm come with our machines; Debian's are taken
# where they do not.
WEB_PACKAGES=(emscripten chromium webkit2gtk-driver firefox-esr pulseaudio dpkg-dev debian-archive-keyring)
command -v node >/dev/null || WEB_PACKAGES+=(nodejs)
command -v npm >/dev/null || WEB_PACKAGES+=(npm)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
      echo "Some packages are missing; run this as root (or with sudo) to install them." >&2
      exit 1
    fi
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# TWINDAY_CMAKE_ARGS: extra configure options (CI passes -DTWINDAY_WERROR=ON).
build() {
  # shellcheck disable=SC2086  # a list of options, split on purpose
  cmake --preset default ${TWINDAY_CMAKE_ARGS:-} >/dev/null
  cmake --build --preset default -j "$(nproc)"
}

# The libraries come from Debian's sources, built once into ~/.cache/twinday-web (see
# web/build-libs.sh); the pictures and sounds are the desktop build's.
build_web() {
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)" --target twinday_assets
  local prefix
  prefix=$(bash web/build-libs.sh | tail -n 1)
  # emcc's optimiser needs Debian's acorn, which the machine's own node does not see.
  export NODE_PATH=/usr/share/nodejs
  # shellcheck disable=SC2086  # a list of options, split on purpose
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DTWINDAY_WEB_PREFIX="$prefix" ${TWINDAY_CMAKE_ARGS:-} >/dev/null
  cmake --build build-web -j "$(nproc)"
}

# Every browser test file runs, each to its end; any failure fails the command.
test_web() {
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  local failed=0 file
  for file in tests/web/*.test.mjs; do
    echo "== $file"
    node "$file" build-web || failed=1
  done
  return "$failed"
}

case "${1:-}" in
  play)
    install_missing
    build
    exec ./build/twinday "${@:2}"
    ;;
  test)
    install_missing "${WEB_PACKAGES[@]}"
    build
    ctest --preset default -j "$(nproc)"
    build_web
    test_web
    ;;
  deps)
    install_missing "${WEB_PACKAGES[@]}"
    ;;
  web)
    install_missing "${WEB_PACKAGES[@]}"
    build_web
    port=${TWINDAY_WEB_PORT:-8080}
    exec python3 web/serve.py build-web "$port"
    ;;
  *)
    echo "usage: bash setup.sh play|test|web|deps" >&2
    exit 2
    ;;
esac
