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
set -euo pipefail
app=${1:?program folder}
readonly main_title='^Ravenquay 1\.0\.0\.2$'
[ -n "${DISPLAY:-}" ] && [ -n "${WINEPREFIX:-}" ] || { echo "FAIL: no Wine session" >&2; exit 1; }

work="$(mktemp -d)"
app_pid=""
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
fail() { echo "FAIL: $*" >&2; echo "--- program output:"; cat "$work/program.log" 2>/dev/null; exit 1; }
step() { echo "-- $*"; }
winpath() { echo "Z:${1//\//\\}"; }

# A log without a mark in Windows-1252: u-umlaut, e-acute and the euro sign
# (0x80, which Latin-1 would read as a control character).
log=$work/zurich.cbr
printf '%s\r\n' 'START-OF-LOG: 3.0' $'CONTEST: Z\xfcrich-\x80-Cup' 'CALLSIGN: HB9ZZ' \
  $'QSO: 14025 CW 2020-11-04 0712 HB9ZZ 599 Z\xfcr XX9ZZZ 599 \xc9t\xe9' 'END-OF-LOG:' >"$log"
adi=$work/saved.adi
rm -f "$app/Ravenquay.ini"

# The visible window whose title matches $1; prints its id.
window() {
  local id
  id="$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n1)" ||
    fail "no window '$1' appeared"
  echo "$id"
}
# The first visible window other than $1 (a dialog of the program); prints its id.
other_window() {
  local id
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      [ "$id" != "$1" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  fail "no dialog appeared"
}
gone() {
  for _ in $(seq 100); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  fail "window $1 did not close"
}
# Absolute screen point of a point in the main window's client area (below its
# menu bar; the client area is 876 x 311): xdotool's window-relative moves
# miss under Wine.
client_point() {
  local x y w h
  read -r x y w h < <(xwininfo -id "$1" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { print x, y, w, h }')
  echo "$((x + $2)) $((y + h - 311 + $3))"
}
click() { # window x y (client area)
  local px py
  read -r px py < <(client_point "$1" "$2" "$3")
  xdotool mousemove "$px" "$py" click 1
  sleep 0.3
}
# Types a path into the dialog that opens for keys $2 and accepts it.
through_dialog() { # main-window keys path
  local dialog
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers "$2"
  dialog="$(other_window "$1")"
  sleep 0.5
  xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
  # The file name field has the focus; whatever it proposes is replaced.
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 15 "$(winpath "$3")"
  xdotool key Return
  gone "$dialog"
}

step "start: the window titled 'Ravenquay 1.0.0.2'"
(cd "$app" && exec wine ./Ravenquay.exe) >"$work/program.log" 2>&1 &
app_pid=$!
main="$(window "$main_title")"

step "File > Load Cabrillo (Ctrl+O): the log's path typed into the open dialog"
through_dialog "$main" ctrl+o "$log"

step "the left pane shows the log's letters (selected and copied)"
click "$main" 223 140
xdotool key --clearmodifiers ctrl+a ctrl+c
sleep 0.5
shown=$(timeout 10 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
grep -qF 'CONTEST: Zürich-€-Cup' <<<"$shown" || fail "the pane shows: $shown"
grep -qF 'XX9ZZZ 599 Été' <<<"$shown" || fail "the pane shows: $shown"

step "Converting, then File > Save ADIF (Ctrl+S) through the save dialog"
click "$main" 437 292
through_dialog "$main" ctrl+s "$adi"
for _ in $(seq 50); do [ -s "$adi" ] && break; sleep 0.1; done
[ -s "$adi" ] || fail "no ADIF file was saved"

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
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"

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
