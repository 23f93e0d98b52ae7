#!/usr/bin/env bash
# Builds the libraries the browser build links — SDL2, SDL2_mixer (its own dr_mp3, made
# gapless by web/patches/), pugixml; the page decodes and encodes the pictures itself —
# for WebAssembly, from Debian's own source packages, into a cache outside the tree. Emscripten's "ports" would
# download from the internet; these come from Debian's archive through apt.
#
#   bash web/build-libs.sh      prints the prefix (include/, lib/) on its last line
#
# The prefix is named after the Debian versions of the sources, the compiler, our
# patches and web/sdl2-checks.cmake, so a new version builds a new prefix and an
# unchanged one is reused as it stands.
# Cache: $TWINDAY_WEB_CACHE, else $XDG_CACHE_HOME/twinday-web or ~/.cache/twinday-web.
# Jobs: $TWINDAY_WEB_JOBS, else nproc.
set -euo pipefail

CACHE=${TWINDAY_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:?set HOME or TWINDAY_WEB_CACHE}/.cache}/twinday-web}
JOBS=${TWINDAY_WEB_JOBS:-$(nproc)}
SOURCES=(libsdl2 libsdl2-mixer pugixml)
PATCHES=$(cd "$(dirname "$0")" && pwd)/patches

say() { echo "web libraries: $*" >&2; }

# ---- Debian's sources through a private apt set-up (the system's stays untouched) ----
APT_DIR=$CACHE/apt
mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/sources.list.d"
cat >"$APT_DIR/sources.list.d/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
          -o "Dir::State::Lists=$APT_DIR/lists" -o Debug::NoLocking=1)
# The index is fetched each time (a few seconds), so the versions are those Debian has
# now; offline, an index fetched before will do.
say "fetching Debian's source index"
if ! apt-get "${APT_OPTS[@]}" update -q >&2; then
  compgen -G "$APT_DIR/lists/*Sources*" >/dev/null || { say "cannot fetch Debian's source index"; exit 1; }
  say "cannot fetch Debian's source index; using the one fetched before"
fi

sourceVersion() {
  apt-cache "${APT_OPTS[@]}" showsrc "$1" 2>/dev/null | awk -v p="$1" '
    /^Package: / { ok = ($2 == p) } ok && /^Version: / { print $2; exit }'
}

declare -A VERSION
key=""
for name in "${SOURCES[@]}"; do
  VERSION[$name]=$(sourceVersion "$name")
  if [ -z "${VERSION[$name]}" ]; then
    echo "web libraries: Debian has no source package $name (apt-get update failed?)" >&2
    exit 1
  fi
  key+="${name}_${VERSION[$name]}-"
done
JSON_VERSION=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
EMCC_VERSION=$(emcc --version | awk 'NR == 1 { print $NF == "()" ? $(NF - 1) : $NF }')
key+="nlohmann-json3_${JSON_VERSION}-emcc_${EMCC_VERSION}"
key+="-patches_$(cat "$PATCHES"/*.patch | sha256sum | cut -c1-12)"
key+="-checks_$(sha256sum <"$(dirname "$PATCHES")/sdl2-checks.cmake" | cut -c1-12)"
key=${key//[^A-Za-z0-9._+-]/_}
PREFIX=$CACHE/$key/prefix

if [ -f "$PREFIX/.complete" ]; then
  say "reusing $PREFIX"
  echo "$PREFIX"
  exit 0
fi

WORK=$CACHE/$key/work
rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK" "$PREFIX/include" "$PREFIX/lib"

fetch() {  # unpacked source tree of package $1 at its pinned version
  local name=$1 dir=$WORK/$1
  mkdir -p "$dir"
  (cd "$dir" && apt-get "${APT_OPTS[@]}" source -q "$name=${VERSION[$name]}" >&2)
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Every CMake build below finds the libraries already built in the prefix.
CMAKE_COMMON=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF
              -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX")
cmakeBuild() {  # source dir, build dir, extra options...
  local src=$1 build=$2
  shift 2
  emcmake cmake -S "$src" -B "$build" "${CMAKE_COMMON[@]}" "$@" >&2
  cmake --build "$build" -j "$JOBS" >&2
  cmake --install "$build" >&2
}

say "building into $PREFIX"
src=$(fetch libsdl2)
# SDL2's configure checks the compiler ~160 times, each a whole emcc link (about four
# minutes, on any number of cores). What the checks find for this SDL2 and this emcc is
# kept in web/sdl2-checks.cmake (its first line names the versions); CMake skips a check
# whose answer it is given, and the library comes out byte for byte the same. For other
# versions the checks run, and their answers are written beside the prefix, ready to
# replace that file.
SDL2_CHECKS=$(dirname "$PATCHES")/sdl2-checks.cmake
SDL2_CHECKS_FOR="# libsdl2 ${VERSION[libsdl2]}, emcc $EMCC_VERSION"
if [ "$(head -n 1 "$SDL2_CHECKS")" = "$SDL2_CHECKS_FOR" ]; then
  cmakeBuild "$src" "$WORK/build-sdl2" -C "$SDL2_CHECKS" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
else
  say "web/sdl2-checks.cmake is for other versions than \"${SDL2_CHECKS_FOR#\# }\"; running SDL2's checks"
  cmakeBuild "$src" "$WORK/build-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  { echo "$SDL2_CHECKS_FOR"; sed -n 2,4p "$SDL2_CHECKS"
    sed -nE 's/^(HAVE_[A-Za-z0-9_]*|LIBC_IS_GLIBC|STDC_HEADERS):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/p' \
      "$WORK/build-sdl2/CMakeCache.txt"; } >"$CACHE/$key/sdl2-checks.cmake"
  say "SDL2's check answers: $CACHE/$key/sdl2-checks.cmake"
fi

src=$(fetch libsdl2-mixer)
patch -d "$src" -p1 --forward <"$PATCHES/sdl2-mixer-gapless-mp3.patch" >&2
cmakeBuild "$src" "$WORK/build-mixer" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF

# pugixml is one source file.
src=$(fetch pugixml)
em++ -O2 -c "$src/src/pugixml.cpp" -o "$WORK/pugixml.o"
emar rcs "$PREFIX/lib/libpugixml.a" "$WORK/pugixml.o"
cp "$src/src/pugixml.hpp" "$src/src/pugiconfig.hpp" "$PREFIX/include/"

# nlohmann/json is headers only: the copy Debian installed for the desktop build.
cp -r /usr/include/nlohmann "$PREFIX/include/"

rm -rf "$WORK"
touch "$PREFIX/.complete"
say "done"
echo "$PREFIX"
