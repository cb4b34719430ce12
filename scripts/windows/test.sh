#!/usr/bin/env bash
# make test-windows: the Windows build's tests under Wine, in a scratch prefix
# on a private X server.
#  1. the test programs of build/windows (core, converter, windows-only checks,
#     fuzz corpus replays, the window tests), DLLs from the cache;
#  2. the zip unpacked in a folder of its own, with nothing else on the DLL
#     path: its version record and manifest, the manual, the converter, ICU;
#  3. the real window: Ravenquay.exe driven with the mouse and keyboard;
#  4. the setup program: install, upgrade, repair, uninstall, for the user and
#     for all users, and the installed program.
# Every program's exit status is checked; the failures are listed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/cache-dir.sh"
. "$here/wine-session.sh"
build=$root/build/windows
bin=$build/bin
zip=$(ls "$root"/dist/Ravenquay-*-win64.zip 2>/dev/null | head -n1)
setup=${zip%.zip}-setup.exe
[ -n "$zip" ] && [ -f "$setup" ] && [ -x "$bin/convert_tests.exe" ] ||
  { echo "No Windows build: run make windows" >&2; exit 1; }

trap wine_session_stop EXIT
echo "-- Wine session (prefix, X server)"
wine_session_start

failed=()
# Runs "$@" with a time limit; a failure is shown with the program's output.
check() {
  local name=$1 log status=0
  shift
  log="$wine_work/$(echo "$name" | tr -c 'A-Za-z0-9_.-' '_').log"
  timeout 900 "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "PASS $name $(grep -aE '^\[  PASSED  \]' "$log" | tr -d '\r' || true)"
  else
    echo "FAIL $name (exit status $status)"
    tr -d '\r' <"$log" | grep -avE '^\[ +(OK|RUN) +\]' | tail -n 60
    failed+=("$name")
  fi
}

mingw_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
mingw_threads=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
build_path="$(winpath "$RAVENQUAY_WINDOWS_CACHE/qt/bin");$(winpath "$RAVENQUAY_WINDOWS_CACHE/icu/bin")"
build_path+=";$(winpath "$mingw_runtime");$(winpath "$mingw_threads")"

echo "-- 1. test programs of the Windows build"
# The tests name their fixtures by Unix paths: run from drive Z: they resolve.
# Wine hands no QT_* variable to a Windows program, a WINE-prefixed one it
# does: the widget tests run on the real Windows platform (Wine's fonts, the
# windowsvista style), as users see the window.
cd "$build"
for t in system_tests text_tests cabrillo_tests adif_tests contest_tests score_tests check_tests convert_tests cli_tests windows_tests; do
  check "$t" env WINEPATH="$build_path" wine "$bin/$t.exe"
done
for t in "$bin"/replay_*.exe; do
  name=$(basename "$t" .exe)
  inputs=("$root/fuzz/corpus/${name#replay_}")
  [ -d "$root/fuzz/regression/${name#replay_}" ] && inputs+=("$root/fuzz/regression/${name#replay_}")
  check "$name" env WINEPATH="$build_path" wine "$t" "${inputs[@]}"
done
for t in gui_tests startup_tests; do
  check "$t" env WINEPATH="$build_path" WINEQT_QPA_PLATFORM=windows wine "$bin/$t.exe"
done

echo "-- 2. the zip, unpacked elsewhere"
app=$wine_work/unpacked
mkdir -p "$app" && unzip -q "$zip" -d "$app"
app=$(ls -d "$app"/Ravenquay-*-win64)
check "zip: version record and manifest" bash "$here/check-resources.sh" "$app/Ravenquay.exe"
# The manual Help > Manual opens: every page, link and picture, as on Linux.
check "zip: the manual" bash "$root/tests/docs/manual.sh" "$app/manual" "$root"
check "zip: the first steps' sample files" bash -c '
  for f in contest.cbr logbook.adi header.txt; do
    cmp "$1/examples/$f" "$2/$f" || exit 1
  done' _ "$app" "$root/tests/fixtures/first-steps"
check "zip: the country file and its notice" \
  test -s "$app/cty.dat" -a -s "$app/LICENSES/country-files.txt"
sample=$wine_work/sample
mkdir -p "$sample"
# The converter from the folder finds the country file beside it and scores a log.
check "zip: the score with the bundled country file" bash -c '
  cd "$1" && wine ./ravenquay-convert.exe --score "$2" | tr -d "\r" >"$3/score.txt" &&
  grep -q "= 96 (points x mults)" "$3/score.txt" && ! grep -q "hamradio-files" "$3/score.txt" &&
  grep -qi "country file: .*cty.dat, version 2" "$3/score.txt" || { cat "$3/score.txt"; false; }' _ \
  "$app" "$(winpath "$root/tests/fixtures")\merge-contest.cbr" "$sample"
# The converter from the folder converts the sample log like the Linux one.
check "zip: ravenquay-convert" bash -c '
  cd "$1" && wine ./ravenquay-convert.exe "$2" -o "$3\\sample.adi" &&
  head -c 3 "$4/sample.adi" | od -An -tx1 | grep -vq "ef bb bf" &&
  grep -c "<EOR>" "$4/sample.adi" | grep -qv "^0$"' _ \
  "$app" "$(winpath "$root/resources")\\sample.cbr" "$(winpath "$sample")" "$sample"
# ICU's DLLs and data in the folder load and work.
cp "$bin/windows_tests.exe" "$app/"
check "zip: ICU" bash -c 'cd "$1" && wine ./windows_tests.exe --gtest_filter="Icu*"' _ "$app"
rm "$app/windows_tests.exe"

echo "-- 3. the real window"
check "zip: Ravenquay.exe in a real window" bash "$root/tests/realwindow/wine-program.sh" "$app"

echo "-- 4. the setup program"
check "setup: $(basename "$setup")" bash "$here/test-installer.sh" "$setup" "$zip"

if [ "${#failed[@]}" -gt 0 ]; then
  echo "FAILED under Wine: ${failed[*]}"
  exit 1
fi
echo "All Windows tests passed under Wine."
