#!/usr/bin/env bash
# Twin Day set-up: installs what is missing (Debian 12, as root), builds, then
#   bash setup.sh play   opens the game (without a display: plays the day headless)
#   bash setup.sh test   runs the tests
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libpugixml-dev nlohmann-json3-dev libspng-dev libjpeg-dev
  libgtest-dev libbenchmark-dev
  openjdk-17-jdk-headless
  python3 librsvg2-bin imagemagick sox libsox-fmt-mp3 lame libmpg123-0 fonts-comfortaa
  xvfb openbox xdotool x11-utils libx11-dev
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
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

build() {
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)"
}

case "${1:-}" in
  play)
    install_missing
    build
    exec ./build/twinday "${@:2}"
    ;;
  test)
    install_missing
    build
    ctest --preset default -j "$(nproc)"
    ;;
  *)
    echo "usage: bash setup.sh play|test" >&2
    exit 2
    ;;
esac
