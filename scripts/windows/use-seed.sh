#!/usr/bin/env bash
# Fills an incomplete Windows toolchain cache from a seed instead of building
# Qt, ICU and GoogleTest from source. The seed is ravenquay-windows-KEY.tar.xz
# with its .sha256 in $RAVENQUAY_WINDOWS_SEED (default: ../shared/windows-cache
# from the project root). A seed of another key, or one whose checksum does not
# match, is ignored with one line saying so; the build then goes on from source.
# Always exits 0: a missing or unusable seed is never an error.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/cache-dir.sh"
cache=$RAVENQUAY_WINDOWS_CACHE
parts=(qt icu gtest)

missing=()
for p in "${parts[@]}"; do
  [ -f "$cache/$p/.complete" ] || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

seed_dir=${RAVENQUAY_WINDOWS_SEED:-$root/../shared/windows-cache}
[ -d "$seed_dir" ] || exit 0
key=$(bash "$here/cache-key.sh")
seed=$seed_dir/ravenquay-windows-$key.tar.xz

if [ ! -f "$seed" ]; then
  others=$(cd "$seed_dir" && ls ravenquay-windows-*.tar.xz 2>/dev/null | paste -sd ' ' || true)
  [ -n "$others" ] &&
    echo "Windows seed ignored: $others was made for other build scripts (key $key wanted); building from source"
  exit 0
fi
if [ ! -f "$seed.sha256" ] ||
  ! (cd "$seed_dir" && sha256sum --quiet -c "$(basename "$seed").sha256" >/dev/null 2>&1); then
  echo "Windows seed ignored: $(basename "$seed") does not match its checksum; building from source"
  exit 0
fi

echo "Unpacking the Windows toolchain seed $(basename "$seed") for: ${missing[*]}"
mkdir -p "$cache"
tmp=$(mktemp -d "$cache/seed.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
if ! tar -xJf "$seed" -C "$tmp"; then
  echo "Windows seed ignored: $(basename "$seed") could not be unpacked; building from source"
  exit 0
fi
for p in "${missing[@]}"; do
  if [ ! -f "$tmp/$p/.complete" ]; then
    echo "Windows seed ignored: it holds no complete $p; building from source"
    exit 0
  fi
done

# Qt remembers the toolchain file by its absolute path, and the pkg-config and
# qmake files name their prefix: the seed records the cache folder it was made
# in, so those paths are moved to this cache's folder when it lies elsewhere.
made_in=$(sed -n 's/^set(__qt_initially_configured_toolchain_file "\(.*\)\/toolchain-mingw64\.cmake")$/\1/p' \
  "$tmp/qt/lib/cmake/Qt6/qt.toolchain.cmake" 2>/dev/null || true)
if [ -n "$made_in" ] && [ "$made_in" != "$cache" ]; then
  grep -rlIF -- "$made_in" "$tmp" | while IFS= read -r f; do
    sed -i "s|$made_in|$cache|g" "$f"
  done
fi

for p in "${missing[@]}"; do
  rm -rf "${cache:?}/$p"
  mv "$tmp/$p" "$cache/$p"
done
cp "$tmp/toolchain-mingw64.cmake" "$cache/toolchain-mingw64.cmake"
