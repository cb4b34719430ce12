#!/usr/bin/env bash
# Builds Debian's qtbase for 64-bit Windows once per machine into the cache:
# Core, Gui, Widgets, Test and the Windows platform plugin, nothing else.
# Returns at once when that Qt is already installed there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cache-dir.sh"
prefix=$RAVENQUAY_WINDOWS_CACHE/qt
[ -f "$prefix/.complete" ] && exit 0

bash "$here/enable-deb-src.sh"
src=$RAVENQUAY_WINDOWS_CACHE/src
mkdir -p "$src"
cd "$src"
if ! ls qt6-base_*.orig.tar.xz >/dev/null 2>&1; then
  apt-get source --download-only qt6-base >/dev/null
fi
if [ ! -d qtbase ]; then
  rm -rf qtbase.tmp && mkdir qtbase.tmp
  tar -xf qt6-base_*.orig.tar.xz -C qtbase.tmp --strip-components=1
  mv qtbase.tmp qtbase
fi

# Qt keeps the toolchain file's path: keep a copy beside the installed Qt.
mkdir -p "$prefix"
cp "$here/toolchain-mingw64.cmake" "$RAVENQUAY_WINDOWS_CACHE/toolchain-mingw64.cmake"

build=$RAVENQUAY_WINDOWS_CACHE/qt-build
echo "Building Qt for Windows in $build (about half an hour on two cores, once per machine)"
cmake -S "$src/qtbase" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$RAVENQUAY_WINDOWS_CACHE/toolchain-mingw64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DINPUT_opengl=no -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON \
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d1_1=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_pkg_config=OFF >"$RAVENQUAY_WINDOWS_CACHE/qt-configure.log"
# Ninja's progress goes to a log: a line per step for half an hour helps nobody.
cmake --build "$build" -j "${RAVENQUAY_WINDOWS_JOBS:-2}" >"$RAVENQUAY_WINDOWS_CACHE/qt-build.log" 2>&1 ||
  { tail -n 40 "$RAVENQUAY_WINDOWS_CACHE/qt-build.log"; exit 1; }
cmake --install "$build" >/dev/null
touch "$prefix/.complete"
