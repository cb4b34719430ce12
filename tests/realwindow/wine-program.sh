#!/usr/bin/env bash
# The Windows program in a real window under Wine, driven like a user would:
# Ravenquay.exe opens its window, loads a Windows-1252 log chosen in the open
# dialog, shows its letters, converts, saves the ADIF file through the save
# dialog and is closed; then its settings file beside the .exe is checked.
#
#   wine-program.sh FOLDER   FOLDER holds Ravenquay.exe (the unpacked zip)
#
# Runs inside the Wine session of scripts/windows/test.sh (DISPLAY, WINEPREFIX
# and the rest exported; the system code page is 1252 under LANG=en_US.UTF-8).
# Needs xdotool, xprop, xwininfo and xclip.
#
# Every step waits for a condition (a window, a text on the clipboard, a file)
# with a time limit instead of sleeping a fixed time; a step that fails says
# what it saw, lists the windows on the screen and shows the program's output.
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/within.sh"
app=${1:?program folder}
readonly main_title='^Ravenquay 1\.0\.0\.2$'
[ -n "${DISPLAY:-}" ] && [ -n "${WINEPREFIX:-}" ] || { echo "FAIL: no Wine session" >&2; exit 1; }
for tool in xdotool xprop xwininfo xclip; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

work="$(mktemp -d)"
app_pid=""
main=""
cleanup() {
  local status=$?
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  if [ "$status" -ne 0 ] && [ -f "$app/Ravenquay.ini" ]; then
    echo "--- settings file:"; tr -d '\r' <"$app/Ravenquay.ini"
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
step() { echo "-- $*"; }
winpath() { echo "Z:${1//\//\\}"; }

# The windows the window manager manages, one decimal id a line. Wine's file
# dialogs have an empty title, so windows are told apart by class, not name.
clients() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-fA-F]*'); do
    echo $((id))
  done
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
class_of() { xprop -id "$1" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS[^=]*= "\([^"]*\)".*/\1/p'; }
title_of() { xdotool getwindowname "$1" 2>/dev/null || true; }
describe_windows() {
  local id
  echo "--- windows on the screen:"
  for id in $(clients); do
    viewable "$id" && echo "  $id class '$(class_of "$id")' title '$(title_of "$id")'"
  done
  return 0
}
fail() {
  echo "FAIL: $*" >&2
  describe_windows
  echo "--- program output:"
  cat "$work/program.log" 2>/dev/null
  exit 1
}
running() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended unexpectedly"; }

# Sets $main to the program's visible main window.
find_main() {
  running
  main="$(xdotool search --onlyvisible --name "$main_title" 2>/dev/null | head -n1)"
  [ -n "$main" ]
}
# Sets $box to a visible window of the program other than the main window: a
# file dialog, a question or a message box.
find_box() {
  local id class
  box=""
  running
  for id in $(clients); do
    [ "$id" != "$main" ] || continue
    class="$(class_of "$id")"
    [ "${class,,}" = ravenquay.exe ] && viewable "$id" && { box=$id; return 0; }
  done
  return 1
}
closed() { ! viewable "$1"; }
# What a message box says: Windows copies a box's caption and text with Ctrl+C.
# The clipboard is emptied first, so the copy shows when it arrives.
box_text() {
  printf '' | timeout 5 xclip -i -selection clipboard 2>/dev/null || true
  timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers ctrl+c
  within 10 clipboard_filled || true
  clipboard | grep -v '^-*$' | paste -sd' '
}
clipboard_filled() { [ -n "$(clipboard)" ]; }
# Fails when the program shows a window beside its main window (an error box).
only_main() {
  find_box || return 0
  fail "$1: the program shows the window '$(title_of "$box")': $(box_text "$box")"
}
is_active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
# Asks the window manager to activate window $1 until it is active. One request
# is not enough: when a file dialog closes, Qt briefly hands the activation to
# the dialog's hidden stand-in window, Wine gives the X focus to it, and the
# request that arrives meanwhile is lost with that window.
activate() {
  local deadline=$((SECONDS + 60))
  until is_active "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "window $1 ('$(title_of "$1")') does not take the focus"
    timeout 2 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || within 2 is_active "$1" || true
  done
}

# The text on the clipboard, without CRs.
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true; }
# Selects all of the focused control, copies it, and waits until the clipboard
# holds a text containing every one of the fixed strings $2...; the text is left
# in $copied. Copying is repeated, as a key can reach a window still busy.
copy_until() { # seconds string...
  local deadline=$((SECONDS + $1)) s found
  shift
  while :; do
    xdotool key --clearmodifiers ctrl+a ctrl+c
    for _ in 1 2 3 4 5; do
      sleep 0.1
      copied="$(clipboard)"
      found=1
      for s in "$@"; do grep -qF -- "$s" <<<"$copied" || { found=0; break; }; done
      [ "$found" = 1 ] && return 0
    done
    [ "$SECONDS" -lt "$deadline" ] || return 1
  done
}

# Absolute screen point of a point in the main window's client area (below its
# menu bar; the client area is 876 x 311): xdotool's window-relative moves
# miss under Wine.
client_point() {
  local x y w h
  read -r x y w h < <(xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { print x, y, w, h }')
  [ -n "$h" ] || fail "window $1 has no geometry"
  echo "$((x + $2)) $((y + h - 311 + $3))"
}
click() { # window x y (client area)
  local px py
  read -r px py < <(client_point "$1" "$2" "$3")
  xdotool mousemove --sync "$px" "$py" click 1
}

# Clicks the points "x,y" of the main window's client area in $1 (the last
# one in a pane), copies all of that pane and waits until the copy holds the
# fixed strings $2...; the text is left in $copied. The clicks are repeated,
# as one that reaches the window while it is still busy can be lost.
copy_pane() { # points string...
  local points=$1 point deadline=$((SECONDS + 60))
  shift
  while :; do
    activate "$main"
    for point in $points; do click "$main" "${point%,*}" "${point#*,}"; done
    copy_until 2 "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
  done
}

# Opens the file dialog of the main window's keys $1, checks the name it
# proposes ($2, empty for none), types the path $3 into the file name field
# (which has the focus) and accepts it.
through_dialog() { # keys proposed-name path
  local dialog typed=$3 tries id others
  only_main "before $1"
  for tries in 1 2 3; do
    find_box && break
    [ "$tries" -lt 3 ] || fail "no dialog appeared for $1"
    activate "$main"
    xdotool key --clearmodifiers "$1"
    within 30 find_box && break
  done
  dialog=$box
  activate "$dialog"
  if [ -n "$2" ]; then
    copy_until 10 "$2" || fail "the dialog proposes '$copied' instead of '$2'"
    [ "$copied" = "$2" ] || fail "the dialog proposes '$copied' instead of '$2'"
  fi
  # Whatever the field holds is replaced; the path is read back before it is
  # accepted, since keys typed while the dialog is still filling can be lost.
  for tries in 1 2 3; do
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 15 "$(winpath "$typed")"
    copy_until 5 "$(winpath "$typed")" && [ "$copied" = "$(winpath "$typed")" ] && break
    [ "$tries" -lt 3 ] || fail "the file name field holds '$copied' instead of the path"
  done
  xdotool key Return
  within 60 closed "$dialog" || {
    others=""
    for id in $(clients); do
      [ "$id" != "$main" ] && [ "$id" != "$dialog" ] && viewable "$id" && others+=" $(box_text "$id")"
    done
    fail "the dialog did not close after Return${others:+ (a question or message stands over it:$others)}"
  }
}

# A log without a mark in Windows-1252: u-umlaut, e-acute and the euro sign
# (0x80, which Latin-1 would read as a control character).
log=$work/zurich.cbr
printf '%s\r\n' 'START-OF-LOG: 3.0' $'CONTEST: Z\xfcrich-\x80-Cup' 'CALLSIGN: HB9ZZ' \
  $'QSO: 14025 CW 2020-11-04 0712 HB9ZZ 599 Z\xfcr XX9ZZZ 599 \xc9t\xe9' 'END-OF-LOG:' >"$log"
adi=$work/saved.adi
rm -f "$app/Ravenquay.ini"

step "start: the window titled 'Ravenquay 1.0.0.2'"
# The program's exit status as Windows reports it, written by the command
# interpreter that waited for it: a loaded machine can leave a Wine process
# slow to tear down after it has ended, and the wine server then kills it
# (status 137 here), whatever it returned.
printf '%s\r\n' '@echo off' 'start "" /wait Ravenquay.exe' 'echo exit status %errorlevel%' >"$work/run.bat"
(cd "$app" && exec wine cmd /c "$(winpath "$work/run.bat")") >"$work/program.log" 2>&1 &
app_pid=$!
within 60 find_main || fail "no window titled 'Ravenquay 1.0.0.2' appeared"
within 60 viewable "$main" || fail "the main window is not shown"
# Placed and framed by the window manager before the first key reaches it.
framed() { [ -n "$(xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')" ]; }
within 60 framed || fail "the window manager did not frame the main window"

step "File > Load Cabrillo (Ctrl+O): the log's path typed into the open dialog"
through_dialog ctrl+o "" "$log"

step "the left pane shows the log's letters (selected and copied)"
copy_pane 223,140 'CONTEST: Zürich-€-Cup' 'XX9ZZZ 599 Été' || {
  only_main "loading the log"
  fail "the left pane shows: $copied"
}

step "Converting: the right pane shows the record"
copy_pane "437,292 653,140" '<EOR>' '<SRX:3>Été' || {
  only_main "converting"
  fail "the right pane shows: $copied"
}

step "File > Save ADIF (Ctrl+S): HB9ZZ.adi proposed, the path typed into the save dialog"
through_dialog ctrl+s HB9ZZ.adi "$adi"
saved_or_box() { [ -s "$adi" ] || find_box; }
within 60 saved_or_box || fail "no ADIF file was saved"
only_main "after saving"

step "the ADIF file: Windows-1252 without a mark, CR LF after every line"
[ "$(head -c 3 "$adi")" != $'\xef\xbb\xbf' ] || fail "the ADIF file starts with a UTF-8 mark"
grep -qaF $'<QSLMSG:' "$adi" || fail "no record in the ADIF file"
grep -qaF $'Z\xfcrich-\x80-Cup' "$adi" || fail "the contest name is not in Windows-1252"
grep -qaF $'<SRX:3>\xc9t\xe9' "$adi" || fail "the received exchange is not in Windows-1252"
[ "$(tr -cd '\n' <"$adi" | wc -c)" -eq "$(grep -c $'\r$' "$adi")" ] || fail "a line does not end with CR LF"
[ "$(tail -c 2 "$adi" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "the last line does not end with CR LF"
(cd "$app" && wine ./ravenquay-convert.exe "$(winpath "$log")" -o "$(winpath "$work")\\convert.adi") ||
  fail "ravenquay-convert failed on the log"
cmp -s "$adi" "$work/convert.adi" || fail "the window saved other bytes than ravenquay-convert wrote"

step "close (Alt+F4): the program ends"
activate "$main"
xdotool key --clearmodifiers alt+F4
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
within 60 exited || fail "the program did not end"
wait "$app_pid" || true
app_pid=""
status="$(tr -d '\r' <"$work/program.log" | sed -n 's/^exit status //p')"
[ "$status" = 0 ] || fail "the program ended with status '${status:-unknown}'"

step "Ravenquay.ini beside the .exe: [TForm1], its keys in order, CR LF"
ini=$app/Ravenquay.ini
[ -f "$ini" ] || fail "no Ravenquay.ini beside Ravenquay.exe"
keys=$(tr -d '\r' <"$ini" | awk '/^\[/ { inside = ($0 == "[TForm1]"); next }
  inside && /=/ { sub(/=.*/, ""); print }' | paste -sd' ')
size=$(xdotool getdisplaygeometry | tr ' ' x)
expected="FormVersion Flags ShowCmd PixelsPerInch MinMaxPos($size) MinMaxPos NormPos($size) NormPos Visible"
[ "$keys" = "$expected" ] || fail "[TForm1] keys are '$keys', expected '$expected'"
tr -d '\r' <"$ini" | grep -qx '\[TfrmInfo\]' && fail "[TfrmInfo] written although Info was never opened"
[ "$(tr -cd '\n' <"$ini" | wc -c)" -eq "$(grep -c $'\r$' "$ini")" ] || fail "a settings line does not end with CR LF"
echo "PASS: the Windows program under Wine"
