#!/usr/bin/env bash
# Installs the build into a scratch folder (DESTDIR, prefix /usr) and checks it
# as a desktop would use it: the tree, the menu entry, the metainfo, the file
# type of Cabrillo logs, the converter with the installed mode table, and the
# window started with a log on its command line from a read-only install,
# keeping its settings in the user's config folder, its Help > Manual opening
# the installed manual.
#
#   installed-tree.sh BUILD_DIR SOURCE_DIR MIME_PROBE APP_ID
set -euo pipefail

build=${1:?build folder}
source_dir=${2:?source folder}
mime_probe=${3:?mime probe}
app_id=${4:?application id}
here="$(cd "$(dirname "$0")" && pwd)"
. "$source_dir/tests/realwindow/x-session.sh"

work="$(mktemp -d)"
cleanup() {
  local status=$?
  x_session_stop
  wait 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

for tool in desktop-file-validate appstreamcli update-mime-database Xvfb openbox xdotool xprop xclip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

root="$work/root"
sample="$source_dir/resources/sample.cbr"
# Nothing of the user running the test may leak in: no config, no data.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

step "cmake --install into a scratch root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" ||
  fail "install failed: $(cat "$work/install.log")"
usr="$root/usr"
for f in \
  bin/Ravenquay bin/ravenquay-convert share/ravenquay/MODE.txt share/ravenquay/CONTESTS.txt \
  share/ravenquay/CABRILLO-HEADER.txt share/ravenquay/SCORING.txt \
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
  "share/mime/packages/$app_id.xml" \
  share/man/man1/Ravenquay.1.gz share/man/man1/ravenquay-convert.1.gz \
  share/doc/ravenquay/copyright share/doc/ravenquay/changelog.gz \
  share/doc/ravenquay/examples/sample.cbr share/doc/ravenquay/examples/contest.cbr \
  share/doc/ravenquay/examples/logbook.adi share/doc/ravenquay/examples/header.txt \
  share/ravenquay/manual/index.html share/ravenquay/manual/window.html \
  share/ravenquay/manual/images/main.png; do
  [ -f "$usr/$f" ] || fail "$f was not installed"
done
for f in bin/Ravenquay bin/ravenquay-convert; do [ -x "$usr/$f" ] || fail "$f is not executable"; done
for size in 16 22 24 32 48 64 128 256; do
  icon="$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
  file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is $(file -b "$icon")"
done
cmp -s "$usr/share/ravenquay/MODE.txt" "$source_dir/resources/MODE.txt" || fail "MODE.txt differs"
cmp -s "$usr/share/ravenquay/CONTESTS.txt" "$source_dir/resources/CONTESTS.txt" || fail "CONTESTS.txt differs"
# roff may write the option's hyphens escaped (\-\-modes).
zcat "$usr/share/man/man1/ravenquay-convert.1.gz" | grep -qE -- '(\\?-){2}modes' ||
  fail "the converter's manual page does not describe --modes"

step "menu entry and metainfo"
desktop-file-validate "$usr/share/applications/$app_id.desktop" || fail "desktop entry"
grep -qx "MimeType=text/x-cabrillo;" "$usr/share/applications/$app_id.desktop" ||
  fail "the desktop entry does not open Cabrillo logs"
appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" || fail "metainfo"

step "file types: *.cbr and logs that start with START-OF-LOG:"
mime="$work/xdg/mime"
mkdir -p "$mime/packages" "$work/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$usr/share/mime/packages/$app_id.xml" "$mime/packages/"
XDG_DATA_DIRS="$work/xdg" update-mime-database "$mime" || fail "update-mime-database"
cp "$sample" "$work/files/contest.cbr"
cp "$sample" "$work/files/CONTEST.CBR"
cp "$sample" "$work/files/log-without-extension"
printf '\xef\xbb\xbf' >"$work/files/log-with-mark"
cat "$sample" >>"$work/files/log-with-mark"
printf 'Rar!\x1a\x07\x00' >"$work/files/comic.cbr"
head -c 4096 /dev/urandom >>"$work/files/comic.cbr"
printf 'Some notes\n' >"$work/files/notes"
expected="text/x-cabrillo
text/x-cabrillo
text/x-cabrillo
text/x-cabrillo
application/vnd.comicbook-rar
text/plain"
got="$(cd "$work/files" && XDG_DATA_DIRS="$work/xdg" ASAN_OPTIONS=detect_leaks=0 "$mime_probe" \
  contest.cbr CONTEST.CBR log-without-extension log-with-mark comic.cbr notes)"
[ "$got" = "$expected" ] || fail "file types: $(echo $got) instead of $(echo $expected)"

step "the installed converter with the installed mode table"
adif="$("$usr/bin/ravenquay-convert" "$usr/share/doc/ravenquay/examples/sample.cbr")" ||
  fail "the installed converter failed"
reference="$("$build/bin/ravenquay-convert" --modes "$source_dir/resources/MODE.txt" "$sample")"
[ "$adif" = "$reference" ] || fail "the installed converter wrote another ADIF text"
grep -q '<MODE:3>SSB' <<<"$adif" || fail "PH was not translated by the installed MODE.txt"

step "the window, installed read-only, with a log on its command line"
chmod -R a-w "$root"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$source_dir/tests/realwindow/lsan.supp:print_suppressions=0"
unset QT_QPA_PLATFORM
export QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1 XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
x_session_start "$work" 1280 1024 || fail "no X session"
# The desktop's opener of documents, as Qt finds it on PATH.
mkdir -p "$work/desktop"
printf '#!/bin/sh\nprintf "%%s" "$1" >"%s"\n' "$work/opened-url" >"$work/desktop/xdg-open"
chmod +x "$work/desktop/xdg-open"
export PATH="$work/desktop:$PATH"


app_pid=""
start() { "$usr/bin/Ravenquay" "$@" >>"$work/program.log" 2>&1 & app_pid=$!; }
window() {
  local id
  id="$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n1)" ||
    fail "no window '$1' appeared; program output: $(cat "$work/program.log")"
  echo "$id"
}
no_window() {
  ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || fail "a window '$1' appeared"
}
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
finish() {
  local status=0
  within 60 ended || fail "the program did not end in 60 s (an error box?)"
  wait "$app_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with $status: $(cat "$work/program.log")"
}
close_window() {
  xdotool windowactivate --sync "$1" >/dev/null
  xdotool key --clearmodifiers alt+F4
}
readonly main_title='^Ravenquay 1\.0\.0\.2$' box_title='^Ravenquay$'

cp "$sample" "$work/files/contest.cbr"
start "$work/files/contest.cbr"
w="$(window "$main_title")"
# What the log pane shows, copied the way a user would, until the copy holds
# the log: the program takes the click and keys once it has loaded it.
expected="$(tr -d '\r' <"$sample")"
pane_shows_log() {
  timeout 10 xdotool windowactivate --sync "$w" >/dev/null 2>&1 || return 1
  xdotool mousemove --window "$w" 200 150 click 1
  xdotool key --clearmodifiers ctrl+a ctrl+c
  shown_log() {
    shown="$(timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r')" || true
    [ "$shown" = "$expected" ]
  }
  within 5 shown_log
}
shown=""
within 60 pane_shows_log || fail "the log pane shows '$shown' instead of the log"
# Loaded without complaint: no error box stands beside the window.
no_window "$box_title"

# Help > Manual (F1) hands the installed manual's first page to the desktop,
# here a stand-in for xdg-open that notes what it was given.
opened="$work/opened-url"
manual_opened() { [ -s "$opened" ]; }
for _ in 1 2 3; do
  timeout 10 xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers F1
  within 20 manual_opened && break
done
manual_opened || fail "F1 opened nothing in 60 s; program output: $(cat "$work/program.log")"
[ "$(cat "$opened")" = "file://$usr/share/ravenquay/manual/index.html" ] ||
  fail "Help > Manual opened '$(cat "$opened")', not the installed manual's index"
no_window "$box_title"
close_window "$w"
finish
ini="$XDG_CONFIG_HOME/Ravenquay/Ravenquay.ini"
[ -f "$ini" ] || fail "no settings in $ini"
tr -d '\r' <"$ini" | grep -qx '\[TForm1\]' || fail "no [TForm1] section in $ini"
[ ! -e "$usr/bin/Ravenquay.ini" ] || fail "settings were written beside the installed program"

step "a second start keeps its settings there; a missing log gives one error box"
start "$work/files/gone.cbr"
w="$(window "$main_title")"
box="$(window "$box_title")"
xdotool windowactivate --sync "$box" >/dev/null
xdotool key --clearmodifiers Return
box_closed() { ! xdotool search --onlyvisible --name "$box_title" >/dev/null 2>&1; }
within 60 box_closed || fail "the error box did not close in 60 s"
close_window "$w"
finish
[ ! -e "$usr/bin/Ravenquay.ini" ] || fail "settings were written beside the installed program"
echo "PASS"
