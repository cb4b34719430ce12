#!/usr/bin/env bash
# Prints the key of the Windows toolchain cache: the first 16 hex digits of the
# SHA-256 of the four files that decide what the cache holds. A seed made for
# another key was built by other scripts and is never used.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cat "$here/build-qt.sh" "$here/build-icu.sh" "$here/build-gtest.sh" "$here/toolchain-mingw64.cmake" |
  sha256sum | cut -c1-16
