#!/usr/bin/env bash
# make windows: the Windows program from this Debian machine. Installs the
# cross compilers and Wine, fills the cache from the seed when one fits these
# scripts, else builds Qt, ICU and GoogleTest for Windows into the cache once
# per machine, then the project (preset `windows`), the zip and the setup
# program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
bash "$here/setup.sh"
bash "$here/use-seed.sh"
bash "$here/build-qt.sh"
bash "$here/build-icu.sh"
bash "$here/build-gtest.sh"
cmake --preset windows >/dev/null
cmake --build --preset windows
bash "$here/package.sh"
bash "$here/package-installer.sh"
