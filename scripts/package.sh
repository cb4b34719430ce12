#!/usr/bin/env bash
# Builds the Debian package from the release preset: ravenquay_<version>_<arch>.deb
# in build/release, or in the release build folder given (the package test
# keeps its own). Only what the package holds is built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${1:-$root/build/release}"
cmake --preset release -B "$build" >/dev/null
cmake --build "$build" --target ravenquay ravenquay-convert ravenquay_install_files ravenquay_manual
(cd "$build" && cpack -G DEB -C Release >/dev/null)
ls "$build"/ravenquay_*.deb
