#!/usr/bin/env bash
# make windows-seed: packs the complete Windows toolchain cache (Qt, ICU,
# GoogleTest and the toolchain copy Qt refers to) into
# dist/ravenquay-windows-KEY.tar.xz with its .sha256, for another machine's
# $RAVENQUAY_WINDOWS_SEED.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/cache-dir.sh"
cache=$RAVENQUAY_WINDOWS_CACHE
for p in qt icu gtest; do
  [ -f "$cache/$p/.complete" ] || { echo "make windows-seed: the cache has no complete $p; run make windows first" >&2; exit 1; }
done
key=$(bash "$here/cache-key.sh")
name=ravenquay-windows-$key.tar.xz
mkdir -p "$root/dist"
tar -C "$cache" -cf - qt icu gtest toolchain-mingw64.cmake | xz -T0 -9 >"$root/dist/$name.tmp"
mv "$root/dist/$name.tmp" "$root/dist/$name"
(cd "$root/dist" && sha256sum "$name" >"$name.sha256")
echo "dist/$name"
