#!/usr/bin/env bash
# The setup program under Wine, as a user, an administrator or a package
# manager would run it:
#   - silent install of a lower version, then the upgrade over it: one install
#     left, in the same folder, holding exactly the zip's files;
#   - a lower version refused over a newer one, the same version repairs;
#   - the installed converter converts the sample log byte for byte as the
#     zip's does, and reads the user's MODE.txt in %APPDATA%\Ravenquay, which
#     the zip's ignores;
#   - the Start-menu shortcut, the uninstall entry, the "Open with" entries;
#   - the installed window starts, is placed, keeps its INI in
#     %APPDATA%\Ravenquay and comes back where it was left; while it runs,
#     the setup and the uninstaller fail without a change;
#   - silent uninstall removes files, shortcut and entries and keeps the INI;
#   - the same for all users (an administrator's install under Program Files).
#
#   test-installer.sh SETUP ZIP
#
# Runs inside the Wine session of scripts/windows/test.sh (DISPLAY, WINEPREFIX
# and the rest exported). Every wait is for a state, with a time limit.
set -euo pipefail
setup=${1:?setup program}
zip=${2:?the zip}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/tests/realwindow/within.sh"
readonly main_title='^Ravenquay 1\.0\.0\.2$'
[ -n "${DISPLAY:-}" ] && [ -n "${WINEPREFIX:-}" ] || { echo "FAIL: no Wine session" >&2; exit 1; }
for tool in xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

work="$(mktemp -d)"
app_pid=""
cleanup() {
  local status=$?
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
step() { echo "-- $*"; }
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/program.log" ] && { echo "--- program output:"; cat "$work/program.log"; }
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
unixpath() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# A Windows program's exit status reaches the shell modulo 256 under Wine.
status_of() { local s=0; "$@" >>"$work/wine.log" 2>&1 || s=$?; echo "$s"; }

# The registry: reg_value KEY NAME prints the value's data, or fails when it
# is not there; NAME "" is the key's default value, which fails when not set.
reg_value() {
  local out
  if [ -z "$2" ]; then
    out=$(wine reg query "$1" /ve 2>/dev/null | tr -d '\r') || return 1
    sed -n 's/^ *(Default) *REG_[A-Z_]* *//p' <<<"$out" | grep -vx '(value not set)' | grep . || return 1
  else
    out=$(wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
    sed -n "s/^ *$2 *REG_[A-Z_]*\( *\)//p" <<<"$out" | head -n1
    grep -q "^ *$2 *REG_" <<<"$out"
  fi
}
reg_key() { wine reg query "$1" >/dev/null 2>&1; }

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Ravenquay'
classes='Software\Classes'
version=$(sed -n 's/^project(Ravenquay VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
appdata=$(unixpath "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
localappdata=$(unixpath "$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')")
[ -d "$appdata" ] && [ -d "$localappdata" ] || fail "no %APPDATA% ($appdata) or %LOCALAPPDATA% ($localappdata)"
settings=$appdata/Ravenquay
unzip -q "$zip" -d "$work/zip" || fail "$zip does not unpack"
zip_folder=$(ls -d "$work"/zip/Ravenquay-*-win64)

step "a setup program of a lower version from the same files"
lower=$(awk -F. -v OFS=. '{ if ($4 > 0) $4--; else if ($3 > 0) $3--; else if ($2 > 0) $2--; else $1--; print }' <<<"$version")
bash "$here/package-installer.sh" "$lower" "$work" >"$work/lower.log" 2>&1 ||
  fail "package-installer.sh $lower: $(tail -n 20 "$work/lower.log")"
lower_setup=$work/Ravenquay-$lower-win64-setup.exe

# installed_as SCOPE VERSION FOLDER: the entry of SCOPE (HKCU or HKLM) names
# VERSION and FOLDER, and FOLDER holds the zip's files, the marker and the
# uninstaller, nothing else.
installed_as() {
  local key=$1\\$uninstall_key folder listed
  [ "$(reg_value "$key" DisplayVersion)" = "$2" ] ||
    fail "the uninstall entry names version '$(reg_value "$key" DisplayVersion || true)', expected $2"
  folder=$(reg_value "$key" InstallLocation) || fail "the uninstall entry has no InstallLocation"
  [ "$(unixpath "$folder")" = "$3" ] || fail "installed in $folder ($(unixpath "$folder")), expected $3"
  listed=$(cd "$3" && find . -type f | LC_ALL=C sort)
  [ "$listed" = "$( (cd "$zip_folder" && find . -type f; echo ./Ravenquay.installed; echo ./Uninstall.exe) | LC_ALL=C sort)" ] ||
    fail "the installed files differ from the zip's: $(diff <(echo "$listed") <(cd "$zip_folder" && find . -type f | LC_ALL=C sort) || true)"
  diff -rq -x Ravenquay.installed -x Uninstall.exe "$zip_folder" "$3" >/dev/null ||
    fail "installed files differ from the zip's: $(diff -rq -x Ravenquay.installed -x Uninstall.exe "$zip_folder" "$3" || true)"
}
# How many installs Wine's list of installed programs shows.
entries() { grep -c '|||Ravenquay$' <<<"$(wine uninstaller --list 2>/dev/null | tr -d '\r')" || true; }

user_folder=$localappdata/Programs/Ravenquay
step "silent install of $lower for the current user"
s=$(status_of wine "$lower_setup" /S)
[ "$s" -eq 0 ] || fail "the setup of $lower ended with status $s"
installed_as HKCU "$lower" "$user_folder"

step "silent upgrade to $version: one install, in the same folder"
s=$(status_of wine "$setup" /S)
[ "$s" -eq 0 ] || fail "the setup of $version ended with status $s"
installed_as HKCU "$version" "$user_folder"
[ "$(entries)" -eq 1 ] || fail "installed programs list Ravenquay $(entries) times: $(wine uninstaller --list | tr -d '\r')"

step "$lower over $version: refused, the install unchanged"
s=$(status_of wine "$lower_setup" /S)
# 1638, "another version of this product is installed", modulo 256.
[ "$s" -eq $((1638 % 256)) ] || fail "the setup of $lower over $version ended with status $s"
installed_as HKCU "$version" "$user_folder"

step "the same version again repairs the install"
rm "$user_folder/ravenquay-convert.exe" "$user_folder/MODE.txt" "$user_folder/Ravenquay.installed"
s=$(status_of wine "$setup" /S)
[ "$s" -eq 0 ] || fail "the repair ended with status $s"
installed_as HKCU "$version" "$user_folder"

step "the installed converter: the zip's bytes; the user's MODE.txt in %APPDATA%\\Ravenquay"
sample="$(winpath "$root/resources")\\sample.cbr"
convert() { # FOLDER OUTPUT
  (cd "$1" && wine ./ravenquay-convert.exe "$sample" -o "$(winpath "$work")\\$2") >>"$work/wine.log" 2>&1 ||
    fail "ravenquay-convert in $1 failed: $(tail -n 5 "$work/wine.log")"
}
convert "$zip_folder" zip.adi
convert "$user_folder" installed.adi
cmp -s "$work/zip.adi" "$work/installed.adi" || fail "the installed converter wrote other bytes than the zip's"
grep -qaF '<MODE:3>SSB' "$work/zip.adi" || fail "the sample's PH line is not SSB in the ADIF file"
mkdir -p "$settings"
printf 'CW=CW\r\nPH=AM\r\n' >"$settings/MODE.txt"
convert "$user_folder" installed-own-modes.adi
convert "$zip_folder" zip-own-modes.adi
grep -qaF '<MODE:2>AM' "$work/installed-own-modes.adi" ||
  fail "the installed converter did not read %APPDATA%\\Ravenquay\\MODE.txt"
cmp -s "$work/zip.adi" "$work/zip-own-modes.adi" || fail "the zip's converter read %APPDATA%\\Ravenquay\\MODE.txt"

# The shortcut, the entries and "Open with" of a scope; all absent with "gone".
shortcut() { echo "$1/Microsoft/Windows/Start Menu/Programs/Ravenquay.lnk"; }
check_entries() { # SCOPE PROGRAMS_FOLDER START_MENU_ROOT present|gone
  local scope=$1 exe ext progid link
  exe=$(wine winepath -w "$2/Ravenquay.exe" 2>/dev/null | tr -d '\r')
  link=$(shortcut "$3")
  if [ "$4" = gone ]; then
    [ ! -e "$link" ] || fail "the shortcut $link is still there"
    for key in "$uninstall_key" "$classes\\Applications\\Ravenquay.exe" "$classes\\Ravenquay.Cabrillo" \
      "$classes\\Ravenquay.ADIF" 'Software\Microsoft\Windows\CurrentVersion\App Paths\Ravenquay.exe'; do
      reg_key "$scope\\$key" && fail "$scope\\$key is still there"
    done
    for ext in .cbr .adi .adif .adx; do
      reg_value "$scope\\$classes\\$ext\\OpenWithProgids" Ravenquay.Cabrillo >/dev/null &&
        fail "$ext still offers Ravenquay.Cabrillo"
      reg_value "$scope\\$classes\\$ext\\OpenWithProgids" Ravenquay.ADIF >/dev/null &&
        fail "$ext still offers Ravenquay.ADIF"
    done
    return 0
  fi
  [ -f "$link" ] || fail "no Start-menu shortcut $link"
  grep -qixF "$exe" <<<"$(strings -a "$link"; strings -a -el "$link")" || fail "the shortcut does not name $exe"
  local key=$scope\\$uninstall_key
  [ "$(reg_value "$key" DisplayName)" = Ravenquay ] || fail "the uninstall entry's name is not Ravenquay"
  [ -n "$(reg_value "$key" Publisher)" ] || fail "the uninstall entry has no publisher"
  [ "$(reg_value "$key" DisplayIcon)" = "$exe,0" ] || fail "the uninstall entry's icon is not $exe,0"
  [ $(($(reg_value "$key" EstimatedSize))) -gt 1000 ] || fail "the uninstall entry's size is $(reg_value "$key" EstimatedSize)"
  grep -q ' /S ' <<<"$(reg_value "$key" QuietUninstallString)" || fail "no silent uninstall command"
  [ "$(reg_value "$scope\\$classes\\Applications\\Ravenquay.exe\\shell\\open\\command" "")" = "\"$exe\" \"%1\"" ] ||
    fail "Applications\\Ravenquay.exe does not open a file with $exe"
  for ext in .cbr .adi .adif .adx; do
    progid=Ravenquay.ADIF
    [ "$ext" = .cbr ] && progid=Ravenquay.Cabrillo
    reg_value "$scope\\$classes\\$ext\\OpenWithProgids" "$progid" >/dev/null || fail "$ext does not offer $progid"
    reg_value "$scope\\$classes\\Applications\\Ravenquay.exe\\SupportedTypes" "$ext" >/dev/null ||
      fail "Ravenquay.exe does not list $ext among its types"
    reg_value "$scope\\$classes\\$ext" "" >/dev/null && fail "$ext was given a default program"
  done
  [ "$(reg_value "$scope\\$classes\\$progid\\shell\\open\\command" "")" = "\"$exe\" \"%1\"" ] ||
    fail "$progid does not open a file with $exe"
  ! grep -qi ravenquay <<<"$(wine reg query "$scope\\$classes\\.log" /s 2>/dev/null || true)" ||
    fail ".log mentions Ravenquay"
}
step "the Start-menu shortcut, the uninstall entry, \"Open with\" .cbr .adi .adif .adx (not .log)"
check_entries HKCU "$user_folder" "$appdata" present

# The main window's position on the screen, "x y".
position() { xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'; }
at() { [ "$(position "$1")" = "$2" ]; }
start_window() {
  (cd "$work" && exec wine "$(winpath "$user_folder")\\Ravenquay.exe") >"$work/program.log" 2>&1 &
  app_pid=$!
  main=""
  find_main() {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended unexpectedly"
    main=$(xdotool search --onlyvisible --name "$main_title" 2>/dev/null | head -n1)
    [ -n "$main" ]
  }
  within 60 find_main || fail "no window titled '${main_title//[\\^$]/}' appeared"
}
is_active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# Alt+F4 to the main window until the program ends: a key that reaches the
# window while it is still busy can be lost.
close_window() {
  local deadline=$((SECONDS + 30)) status=0
  until ended; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the program did not end after Alt+F4"
    if is_active "$main"; then
      xdotool key --clearmodifiers alt+F4
      within 3 ended || true
    else
      timeout 2 xdotool windowactivate --sync "$main" >/dev/null 2>&1 || within 2 is_active "$main" || true
    fi
  done
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

step "the installed window: placed, its INI in %APPDATA%\\Ravenquay, back where it was left"
rm -f "$settings/Ravenquay.ini"
start_window
first=$(position "$main")
xdotool windowmove "$main" 160 140
moved() { [ "$(position "$main")" != "$first" ]; }
# Where the window lands depends on the frame the window manager adds.
within 10 moved || fail "the window stays at $first when moved"
placed=$(position "$main")
close_window
ini=$settings/Ravenquay.ini
[ -f "$ini" ] || fail "no Ravenquay.ini in %APPDATA%\\Ravenquay ($settings)"
[ ! -e "$user_folder/Ravenquay.ini" ] || fail "Ravenquay.ini was written beside the installed program"
written=$(tr -d '\r' <"$ini")
grep -qx '\[TForm1\]' <<<"$written" && grep -q '^NormPos=' <<<"$written" ||
  fail "Ravenquay.ini has no [TForm1] with NormPos: $written"
start_window
within 10 at "$main" "$placed" || fail "the window came back at $(position "$main"), left at $placed"
step "while the program runs, the setup and the uninstaller fail and change nothing"
s=$(status_of wine "$setup" /S)
[ "$s" -eq 2 ] || fail "the setup over the running program ended with status $s"
installed_as HKCU "$version" "$user_folder"
s=$(status_of wine "$user_folder/Uninstall.exe" /S "_?=$(wine winepath -w "$user_folder" 2>/dev/null | tr -d '\r')")
[ "$s" -eq 2 ] || fail "the uninstall of the running program ended with status $s"
installed_as HKCU "$version" "$user_folder"
check_entries HKCU "$user_folder" "$appdata" present
close_window

# uninstall SCOPE FOLDER: runs the entry's silent uninstall command, which
# returns when done with its status; the folder goes once it has ended.
uninstall() {
  local command exe args s
  command=$(reg_value "$1\\$uninstall_key" QuietUninstallString) || fail "no silent uninstall command"
  exe=$(sed 's/^"\([^"]*\)".*/\1/' <<<"$command")
  args=$(sed 's/^"[^"]*" *//' <<<"$command")
  read -r -a words <<<"${args%%"_?="*}"
  s=$(status_of wine "$exe" "${words[@]}" "_?=${args#*"_?="}")
  [ "$s" -eq 0 ] || fail "the silent uninstall ended with status $s"
  absent() { [ ! -e "$1" ]; }
  within 30 absent "$2" || fail "the program folder is still there: $(ls -R "$2")"
}
step "silent uninstall: files, shortcut and entries gone, the settings kept"
uninstall HKCU "$user_folder"
check_entries HKCU "$user_folder" "$appdata" gone
[ "$(entries)" -eq 0 ] || fail "installed programs still list Ravenquay"
[ -f "$ini" ] && [ -f "$settings/MODE.txt" ] || fail "the settings in %APPDATA%\\Ravenquay were removed"

step "for all users (/ALLUSERS, as administrator): Program Files, the machine's entries"
programs=$(unixpath "$(wine cmd /c echo %ProgramFiles% | tr -d '\r')")
common=$(unixpath "$(wine cmd /c echo %ProgramData% | tr -d '\r')")
s=$(status_of wine "$setup" /S /ALLUSERS)
[ "$s" -eq 0 ] || fail "the setup for all users ended with status $s"
installed_as HKLM "$version" "$programs/Ravenquay"
check_entries HKLM "$programs/Ravenquay" "$common" present
reg_key "HKCU\\$uninstall_key" && fail "an install for all users made an entry of the user's"
uninstall HKLM "$programs/Ravenquay"
check_entries HKLM "$programs/Ravenquay" "$common" gone
echo "PASS: the setup program under Wine"
