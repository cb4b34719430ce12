#!/usr/bin/env bash
# Makes the portable program folder from the Windows build and zips it:
# dist/Ravenquay-<version>-win64/ and dist/Ravenquay-<version>-win64.zip.
# The folder holds the two programs, MODE.txt, CONTESTS.txt and every DLL they load that is
# not part of Windows: Qt with its plugins, ICU and the MinGW runtime.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/cache-dir.sh"
build=$root/build/windows
qt=$RAVENQUAY_WINDOWS_CACHE/qt
icu=$RAVENQUAY_WINDOWS_CACHE/icu
target=x86_64-w64-mingw32

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "No Windows build in $build: run make windows" >&2; exit 1; }
name=Ravenquay-$version-win64
dist=$root/dist
folder=$dist/$name
rm -rf "$folder" "$dist/$name.zip"
mkdir -p "$folder/platforms" "$folder/styles"

cp "$build/bin/Ravenquay.exe" "$build/bin/ravenquay-convert.exe" "$build/bin/MODE.txt" "$build/bin/CONTESTS.txt" "$folder/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
# The look used when the program's own style cannot be applied.
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
# ICU with its data: the code-page conversions and transliteration use it.
cp "$icu"/bin/icu*.dll "$folder/"

# Every DLL imported by what is in the folder, found where the build took it
# from; Windows' own DLLs are found in none of these folders and stay out.
search=("$qt/bin" "$icu/bin"
  "$(dirname "$($target-g++-posix -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$($target-g++-posix -print-file-name=libwinpthread-1.dll)")")
declare -A seen=()
shopt -s nullglob
queue=("$folder"/*.exe "$folder"/*.dll "$folder"/*/*.dll)
while [ "${#queue[@]}" -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    [ -e "$folder/$dll" ] && continue
    for dir in "${search[@]}"; do
      found=$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null || true)
      if [ -n "$found" ]; then
        cp "$found" "$folder/"
        queue+=("$folder/$(basename "$found")")
        break
      fi
    done
  done < <($target-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

$target-strip --strip-unneeded "$folder"/*.exe "$folder"/*.dll "$folder"/*/*.dll
(cd "$dist" && zip -qr9 "$name.zip" "$name")
echo "$dist/$name.zip: $(du -sh "$dist/$name.zip" | cut -f1) ($(du -sh "$folder" | cut -f1) unpacked)"
