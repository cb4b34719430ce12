#!/usr/bin/env bash
# Builds GoogleTest for 64-bit Windows once per machine into the cache, from
# the sources Debian's libgtest-dev installs. Returns at once when it is there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cache-dir.sh"
prefix=$RAVENQUAY_WINDOWS_CACHE/gtest
[ -f "$prefix/.complete" ] && exit 0

build=$RAVENQUAY_WINDOWS_CACHE/gtest-build
rm -rf "$build" "$prefix"
echo "Building GoogleTest for Windows in $build"
{
  cmake -S /usr/src/googletest -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/toolchain-mingw64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
  cmake --build "$build" -j "${RAVENQUAY_WINDOWS_JOBS:-2}"
  cmake --install "$build"
} >"$RAVENQUAY_WINDOWS_CACHE/gtest-build.log" 2>&1 ||
  { tail -n 30 "$RAVENQUAY_WINDOWS_CACHE/gtest-build.log"; exit 1; }
touch "$prefix/.complete"
