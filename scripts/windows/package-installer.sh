#!/usr/bin/env bash
# Makes the Windows setup program from the portable program folder that
# package.sh made: dist/Ravenquay-<version>-win64-setup.exe (NSIS, 64-bit).
#
#   package-installer.sh [VERSION [OUTPUT_FOLDER]]
#
# VERSION (four numbers) is the one the setup program installs as; by default
# the project's version of the Windows build. Another one packs the same files
# as another version, for the upgrade tests; OUTPUT_FOLDER (default dist/)
# receives the setup program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build/windows

built=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$built" ] || { echo "No Windows build in $build: run make windows" >&2; exit 1; }
version=${1:-$built}
out=${2:-$root/dist}
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  { echo "package-installer.sh: version '$version' is not four numbers a.b.c.d" >&2; exit 1; }
folder=$root/dist/Ravenquay-$built-win64
[ -f "$folder/Ravenquay.exe" ] || { echo "No program folder $folder: run package.sh" >&2; exit 1; }
command -v makensis >/dev/null || { echo "makensis is missing (scripts/windows/setup.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The uninstaller removes the files it installed, one by one, and then the
# folders that are left empty, deepest first: never a folder's other contents.
(
  cd "$folder"
  find . -type f | sed 's|^\./||' | LC_ALL=C sort | while IFS= read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
  done
  find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r | while IFS= read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
) >"$work/uninstall-files.nsh"

mkdir -p "$out"
setup=$(cd "$out" && pwd)/Ravenquay-$version-win64-setup.exe
rm -f "$setup"
makensis -V2 -NOCD \
  "-DVERSION=$version" "-DSOURCE=$folder" "-DOUTFILE=$setup" \
  "-DUNFILES=$work/uninstall-files.nsh" "-DICON=$root/resources/ravenquay.ico" \
  "$root/packaging/windows/Ravenquay.nsi"
echo "$setup: $(du -sh "$setup" | cut -f1)"
