#!/usr/bin/env bash
# Builds the Debian package from the release preset: ravenquay_<version>_<arch>.deb
# in build/release. With a folder argument the release build goes there instead
# (the package test keeps its own), and only what the package holds is built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if [ $# -gt 0 ]; then
  build="$1"
  cmake --preset release -B "$build" >/dev/null
  cmake --build "$build" --target ravenquay ravenquay-convert ravenquay_install_files
else
  build="$root/build/release"
  cmake --preset release >/dev/null
  cmake --build --preset release
fi
(cd "$build" && cpack -G DEB -C Release >/dev/null)
ls "$build"/ravenquay_*.deb
