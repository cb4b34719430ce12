#!/usr/bin/env bash
# Builds Debian's ICU for 64-bit Windows once per machine into the cache: the
# common and i18n libraries and the data as DLLs, nothing else. Cross-building
# ICU needs its own tools, so a native build of the same source comes first.
# Returns at once when that ICU is already installed there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cache-dir.sh"
prefix=$RAVENQUAY_WINDOWS_CACHE/icu
[ -f "$prefix/.complete" ] && exit 0
jobs=${RAVENQUAY_WINDOWS_JOBS:-2}

bash "$here/enable-deb-src.sh"
src=$RAVENQUAY_WINDOWS_CACHE/src
mkdir -p "$src"
cd "$src"
if ! ls icu_*.dsc >/dev/null 2>&1; then
  apt-get source --download-only icu >/dev/null
fi
if [ ! -d icu ]; then
  # Debian's patches (security fixes among them) applied, as Debian builds it.
  rm -rf icu.tmp
  dpkg-source --no-check -x icu_*.dsc icu.tmp >/dev/null
  mv icu.tmp icu
fi
configure=$src/icu/source/configure
# Only what a program that converts and transliterates text needs.
common=(--disable-samples --disable-tests --disable-extras --disable-layoutex --disable-icuio)

echo "Building ICU for Windows in $RAVENQUAY_WINDOWS_CACHE (a few minutes, once per machine)"
native=$RAVENQUAY_WINDOWS_CACHE/icu-native
if [ ! -f "$native/.complete" ]; then
  rm -rf "$native" && mkdir -p "$native"
  (cd "$native" && "$configure" "${common[@]}" >configure.log && make -j"$jobs" >make.log 2>&1) ||
    { tail -n 30 "$native/make.log" "$native/configure.log" 2>/dev/null; exit 1; }
  touch "$native/.complete"
fi

cross=$RAVENQUAY_WINDOWS_CACHE/icu-build
rm -rf "$cross" "$prefix" && mkdir -p "$cross"
(
  cd "$cross"
  "$configure" --host=x86_64-w64-mingw32 --with-cross-build="$native" --prefix="$prefix" \
    --enable-shared --disable-static --disable-tools --with-data-packaging=library \
    "${common[@]}" CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
    >configure.log
  make -j"$jobs" >make.log 2>&1
  make install >install.log 2>&1
) || { tail -n 40 "$cross"/*.log; exit 1; }
touch "$prefix/.complete"
