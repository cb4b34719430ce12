#!/usr/bin/env bash
# Makes the portable program folder from the Windows build and zips it:
# dist/Ravenquay-<version>-win64/ and dist/Ravenquay-<version>-win64.zip.
# The folder holds the two programs, MODE.txt, CONTESTS.txt, SCORING.txt, the
# country file cty.dat (from Debian's hamradio-files), the manual in HTML
# (manual/, made by the build on this machine), the sample files the first
# steps of the manual try its recipes on (examples/), every DLL they load that is
# not part of Windows (Qt with its plugins, ICU and the MinGW runtime) and the
# licences of all of them in LICENSES/.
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

cp "$build/bin/Ravenquay.exe" "$build/bin/ravenquay-convert.exe" "$build/bin/MODE.txt" "$build/bin/CONTESTS.txt" "$build/bin/CABRILLO-HEADER.txt" "$build/bin/SCORING.txt" "$folder/"
# The manual Help > Manual opens: the build made it beside the programs.
[ -f "$build/bin/manual/index.html" ] ||
  { echo "package.sh: no manual in $build/bin/manual: the build did not make it" >&2; exit 1; }
cp -r "$build/bin/manual" "$folder/manual"
# The first steps' sample files, as the Debian package has them in its examples.
mkdir -p "$folder/examples"
cp "$root/tests/fixtures/first-steps/contest.cbr" "$root/tests/fixtures/first-steps/logbook.adi" \
  "$root/tests/fixtures/first-steps/header.txt" "$folder/examples/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
# The look used when the program's own style cannot be applied.
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
# ICU with its data: the code-page conversions and transliteration use it.
cp "$icu"/bin/icu*.dll "$folder/"
# The country file as Debian ships it; a user's newer one in the config folder wins.
cty=/usr/share/hamradio-files/cty.dat
[ -s "$cty" ] || { echo "package.sh: no country file $cty (scripts/windows/setup.sh installs hamradio-files)" >&2; exit 1; }
cp "$cty" "$folder/cty.dat"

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

# The licences of the program and of everything shipped beside it, from the
# sources the build used: Debian's copyright files of the Qt, MinGW-w64 and
# GCC packages (the Windows Qt is built from Debian's Qt sources), ICU's own
# licence as its build installed it, the GNU licences of Debian's common-licenses.
licences=$folder/LICENSES
mkdir -p "$licences"
licence() { # licence SOURCE NAME: copies SOURCE to LICENSES/NAME, or stops
  [ -s "$1" ] || { echo "package.sh: no licence text for LICENSES/$2: $1 is missing" >&2; exit 1; }
  cp "$1" "$licences/$2"
}
licence "$root/LICENSE" GPL-3.0.txt
licence /usr/share/common-licenses/LGPL-3 LGPL-3.0.txt
licence /usr/share/doc/libqt6core6/copyright Qt.txt
icu_licence=$(find "$icu/share/icu" -mindepth 2 -maxdepth 2 -name LICENSE -print -quit 2>/dev/null || true)
licence "${icu_licence:-$icu/share/icu/LICENSE}" ICU.txt
licence /usr/share/doc/mingw-w64-x86-64-dev/copyright MinGW-w64.txt
licence /usr/share/doc/hamradio-files/copyright country-files.txt
gcc_copyright=/usr/share/doc/gcc-mingw-w64-base/copyright
licence "$gcc_copyright" GCC-runtime.txt
# The exception alone, from its title to the end of its last section.
sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/^requirements of the license of GCC\.$/p' \
  "$gcc_copyright" >"$licences/GCC-exception-3.1.txt"
grep -q '^requirements of the license of GCC' "$licences/GCC-exception-3.1.txt" || {
  echo "package.sh: the GCC runtime library exception is not in $gcc_copyright" >&2
  exit 1
}
cat >"$licences/README.txt" <<'README'
Ravenquay is free software: you can redistribute it and/or modify it under the
terms of the GNU General Public License as published by the Free Software
Foundation, either version 3 of the License, or (at your option) any later
version (GPL-3.0.txt). It comes without any warranty.

The libraries beside it keep their own licences:

Qt6*.dll, platforms/, styles/    Qt 6, GNU LGPL version 3 (LGPL-3.0.txt, which
                                 adds to GPL-3.0.txt); Qt.txt lists its authors
                                 and the parts inside Qt under other licences.
icu*.dll                         ICU, the Unicode licence (ICU.txt).
libstdc++-6.dll, libgcc_s_seh-1.dll
                                 the GCC runtime libraries, GNU GPL version 3
                                 with the GCC Runtime Library Exception 3.1
                                 (GPL-3.0.txt, GCC-exception-3.1.txt,
                                 GCC-runtime.txt).
libwinpthread-1.dll and the MinGW-w64 runtime compiled into the programs
                                 MinGW-w64 (MinGW-w64.txt: winpthreads under
                                 the MIT licence, the runtime mostly public
                                 domain and ZPL-2.1).
cty.dat                          the country file of country-files.com, by Jim
                                 Reisert AD1C, under the MIT licence
                                 (country-files.txt).

Qt and ICU are built unchanged from Debian's sources of them.
README
(cd "$dist" && zip -qr9 "$name.zip" "$name")
echo "$dist/$name.zip: $(du -sh "$dist/$name.zip" | cut -f1) ($(du -sh "$folder" | cut -f1) unpacked)"
