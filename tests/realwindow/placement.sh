#!/usr/bin/env bash
# Runs a program in a real X server (Xvfb) under a small window manager
# (openbox), moves and closes its windows with the keyboard and mouse the way a
# user would, and checks what the settings file beside the program remembers.
#
#   placement.sh info-probe PROGRAM   the Info window alone (a small test program)
#   placement.sh program PROGRAM      the whole program: main window, then Info
#   placement.sh adif3 PROGRAM        the whole program: the "ADIF 3" check box
#                                     picks the output of "Converting", whose
#                                     warnings are counted, listed and lead to
#                                     their lines
#   placement.sh cabrillo PROGRAM     the whole program the other way: an ADIF
#                                     log loaded, converted and saved as a
#                                     Cabrillo log
#
# The program is copied into a folder of its own, because the settings file
# lives beside the executable. Needs Xvfb, openbox, xdotool, xprop, xwininfo
# and xclip.
set -euo pipefail

mode=${1:?mode}
program=${2:?program}
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/x-session.sh"

readonly screen_w=1280 screen_h=1024
readonly main_title='^Ravenquay 1\.0\.0\.2$'
readonly info_title='^Info$'

work="$(mktemp -d)"
cleanup() {
  local status=$?
  x_session_stop
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ] && [ -f "$work/Ravenquay.ini" ]; then
    echo "--- settings file:"; tr -d '\r' <"$work/Ravenquay.ini"
  fi
  if [ "$status" -ne 0 ] && [ -s "$work/program.log" ]; then
    echo "--- program output (last lines):"; tail -n 40 "$work/program.log"
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

for tool in Xvfb openbox xdotool xprop xwininfo xclip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

cp "$program" "$work/"
exe="$work/$(basename "$program")"
ini="$work/Ravenquay.ini"
for table in MODE.txt CONTESTS.txt; do
  [ -f "$(dirname "$program")/$table" ] && cp "$(dirname "$program")/$table" "$work/"
done

# The sanitizers of the dev build stay on, the leak check too, less what the
# system libraries behind Qt's X11 plugin keep until the process ends.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
unset QT_QPA_PLATFORM
export QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1 XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"

# An X server on a display nobody uses, and the window manager on it.
x_session_start "$work" "$screen_w" "$screen_h" || fail "no X session"

# --- helpers ---------------------------------------------------------------
# Every step waits for the state it needs (a window shown and placed, a file
# written, a process ended) with a generous bound, and says what it saw last
# when the bound passes: the machine may be busy with other work.


app_pid=""
start() {
  "$exe" >>"$work/program.log" 2>&1 &
  app_pid=$!
}

# Waits for the visible window whose title matches $1; prints its id.
window() {
  local id
  id="$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n1)" ||
    fail "no window '$1' appeared; program output: $(cat "$work/program.log")"
  echo "$id"
}

# The window's frame as Windows would store it: left top right bottom
# (right and bottom one past the edge). xwininfo gives the client's place on
# the screen (xdotool's getwindowgeometry counts the frame offset twice here),
# the window manager the frame around it.
# One reading of it, into $reading (empty while the window is not yet
# managed, mapped and framed).
read_frame() {
  local id=$1 l r t b extents x y w h
  reading=""
  xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'Normal' || return 1
  extents="$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')"
  [ -n "$extents" ] || return 1
  IFS=', ' read -r l r t b <<<"$extents"
  read -r x y w h < <(xwininfo -id "$id" 2>/dev/null | awk '
    /Map State: IsViewable/ { viewable = 1 }
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { if (viewable) print x, y, w, h }')
  [ -n "$h" ] || return 1
  reading="$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}
# Whether the program's main thread waits for events, having handled all it
# was sent: a busy machine can leave it behind the window manager by seconds,
# and a window closed then is saved where the program last heard it was.
program_idle() {
  local stat
  [ -n "$app_pid" ] || return 0
  stat="$(cat "/proc/$app_pid/task/$app_pid/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  [ "${stat%% *}" = S ]
}
# The place once the window manager has placed and framed the window and the
# program has settled it: two equal readings in a row, the program idle at
# both.
steady_frame() {
  local id=$1 last=""
  settled() {
    if program_idle && read_frame "$id" && program_idle; then
      [ -n "$last" ] && [ "$reading" = "$last" ] && return 0
      last=$reading
    else
      last=""
    fi
    return 1
  }
  within 60 settled || fail "window $id did not settle in 60 s; last reading '${reading:-none}'"
  echo "$reading"
}
frame() { steady_frame "$1"; }

# Closes the window like a user: activate it, press Alt+F4. A busy machine can
# lose the key on its way through the window manager: while the window stays,
# it is activated and the key pressed again, so that the key can only reach
# this window.
close_window() {
  local id=$1 frame
  frame="$(frame_of "$id")"
  for _ in 1 2 3; do
    timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || return 0
    xdotool key --clearmodifiers alt+F4
    within 20 closed "$id" "$frame" && return 0
  done
}

# The window that holds window $1 on the screen: the frame the window manager
# put around it, or $1 itself once it has none.
frame_of() {
  local id=$1 tree
  while tree="$(xwininfo -tree -id "$id" 2>/dev/null)"; do
    grep -q '^ *Parent window id: .*(the root window)' <<<"$tree" && break
    id=$(($(sed -n 's/^ *Parent window id: \(0x[0-9a-fA-F]*\).*/\1/p' <<<"$tree")))
  done
  echo "$id"
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Window $1 is closed once the program has let it go and nothing of it is
# left on the screen: the window manager, behind by seconds on a busy
# machine, takes its frame $2 away only later, and until then the frame
# covers what lies below and swallows a click meant for it.
closed() {
  local id=$1 frame=${2:-}
  [ -n "$frame" ] && [ "$frame" != "$id" ] && viewable "$frame" && return 1
  xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
  ! xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'Normal'
}
gone() {
  local frame
  frame="$(frame_of "$1")"
  within 60 closed "$1" "$frame" || fail "window $1 did not close in 60 s (its frame $frame viewable: $(viewable "$frame" && echo yes || echo no))"
}

# Moves the pointer to (x, y) of window $1 and waits until the window itself
# is there, not another one above it, then clicks.
click_at() {
  local id=$1 x=$2 y=$3 frame under=""
  frame="$(frame_of "$id")"
  pointed() {
    xdotool mousemove --window "$id" "$x" "$y"
    under="$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')"
    [ "$under" = "$frame" ] || [ "$under" = "$id" ]
  }
  within 30 pointed ||
    fail "at $x,$y of window $id (frame $frame) the screen shows window ${under:-none} '$(xdotool getwindowname "${under:-0}" 2>/dev/null)' for 30 s"
  xdotool click 1
}

ended() { ! kill -0 "$app_pid" 2>/dev/null; }
finish() {
  local status=0
  within 60 ended || fail "the program did not end in 60 s; output: $(cat "$work/program.log")"
  wait "$app_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status; output: $(cat "$work/program.log")"
}

value() { # section key
  tr -d '\r' <"$ini" | awk -v s="[$1]" -v k="$2" '
    /^\[/ { inside = ($0 == s); next }
    inside && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }'
}
has_section() { [ -f "$ini" ] && tr -d '\r' <"$ini" | grep -qx "\[$1\]"; }

# Checks that SECTION remembers the frame given as "left top right bottom".
remembers() {
  local section=$1 l t r b expected
  read -r l t r b <<<"$2"
  expected="$l,$t,$r,$b"
  [ "$(value "$section" NormPos)" = "$expected" ] ||
    fail "[$section] NormPos is '$(value "$section" NormPos)', the window was at $expected"
  [ "$(value "$section" "NormPos(${screen_w}x${screen_h})")" = "$expected" ] ||
    fail "[$section] has no NormPos for this screen"
  [ "$(value "$section" Visible)" = "0" ] || fail "[$section] Visible is not 0 after a close"
}

# Moves the window's frame near (x, y); prints where it ended up. The window
# manager tells the program of the move before it hands on any later key, so
# a close that follows finds the program knowing its new place.
move() {
  local id=$1 x=$2 y=$3 before
  before="$(frame "$id")"
  xdotool windowmove "$id" "$x" "$y"
  moved_away() { read_frame "$id" && [ "$reading" != "$before" ]; }
  within 60 moved_away || fail "window $id did not move from $before in 60 s"
  frame "$id"
}

# Waits until window $1 stands where the frame $2 did, with its size; $3 names
# it in the failure, which gives the last reading.
same_place() { # id expected what
  local id=$1 L T R B l t r b
  read -r L T R B <<<"$2"
  at_place() {
    read_frame "$id" || return 1
    read -r l t r b <<<"$reading"
    [ "$l $t" = "$L $T" ] && [ "$((r - l))x$((b - t))" = "$((R - L))x$((B - T))" ]
  }
  within 60 at_place && return 0
  read -r l t r b <<<"${reading:-0 0 0 0}"
  [ "$l $t" = "$L $T" ] || fail "$3 came back at $l,$t instead of $L,$T"
  fail "$3 came back $((r - l))x$((b - t)) instead of $((R - L))x$((B - T))"
}

# A menu of the program is open: an unmanaged window of its own on the root.
menu_open() {
  xdotool search --onlyvisible --maxdepth 1 --pid "$app_pid" >/dev/null 2>&1
}
info_shown() { xdotool search --onlyvisible --name "$info_title" >/dev/null 2>&1; }
info_or_menu() { info_shown || menu_open; }
menu_closed() { ! menu_open; }
# Opens the main window's Info menu entry with the mouse: the entry sits on
# the menu bar after File, so the bar is tried from the left until the Info
# window shows. After each click the program answers with the Info window, a
# menu (File, which Escape closes again) or nothing (the bar's empty end);
# the next click waits for that answer, or for a bound.
open_info() {
  local main=$1 x
  for x in $(seq 6 6 240); do
    click_at "$main" "$x" 9
    within 3 info_or_menu || true
    info_shown && return 0
    if menu_open; then
      xdotool key Escape
      within 30 menu_closed || fail "the menu opened at $x on the menu bar does not close"
    fi
  done
  fail "no Info window from the menu bar"
}

# --- scenarios -------------------------------------------------------------

info_probe() {
  step "first opening: the Info window's section is written when it closes"
  start
  local w first moved
  w="$(window "$info_title")"
  first="$(frame "$w")"
  close_window "$w"; gone "$w"; finish
  has_section TfrmInfo || fail "no [TfrmInfo] section"
  has_section TForm1 && fail "a [TForm1] section appeared"
  remembers TfrmInfo "$first"
  [ "$(value TfrmInfo PixelsPerInch)" -gt 0 ] || fail "no PixelsPerInch"

  step "second opening: back at its place; moved, then closed"
  start
  w="$(window "$info_title")"
  same_place "$w" "$first" "the Info window"
  moved="$(move "$w" 211 157)"
  close_window "$w"; gone "$w"; finish
  remembers TfrmInfo "$moved"

  step "third opening: at the new place with its own size"
  start
  w="$(window "$info_title")"
  same_place "$w" "$moved" "the Info window"
  close_window "$w"; gone "$w"; finish
}

whole_program() {
  step "first start: closing writes [TForm1] and no [TfrmInfo]"
  start
  local w first moved info
  w="$(window "$main_title")"
  first="$(frame "$w")"
  close_window "$w"; gone "$w"; finish
  has_section TForm1 || fail "no [TForm1] section"
  has_section TfrmInfo && fail "[TfrmInfo] written although Info was never opened"
  remembers TForm1 "$first"

  step "second start: back at its place; moved, then closed"
  start
  w="$(window "$main_title")"
  same_place "$w" "$first" "the main window"
  moved="$(move "$w" 173 119)"
  close_window "$w"; gone "$w"; finish
  remembers TForm1 "$moved"

  step "third start: at the new place with its fixed size; Info opened and closed"
  start
  w="$(window "$main_title")"
  same_place "$w" "$moved" "the main window"
  open_info "$w"
  info="$(window "$info_title")"
  local info_frame
  info_frame="$(frame "$info")"
  close_window "$info"; gone "$info"
  info_written() { [ -n "$(value TfrmInfo NormPos 2>/dev/null)" ]; }
  within 60 info_written || fail "closing Info wrote no [TfrmInfo] section in 60 s"
  remembers TfrmInfo "$info_frame"
  w="$(window "$main_title")"
  close_window "$w"; gone "$w"; finish
  remembers TForm1 "$moved"
}

# Clicks the main window's client area at (x, y) of the window's layout: the
# menu bar sits above it, the rest of the window is the layout's 876 x 311.
# The program takes clicks and keys in the order they were made, so the next
# step needs no pause once the point shows the window; what a click does is
# checked where it shows.
click_client() {
  local main=$1 x=$2 y=$3 height
  height="$(xwininfo -id "$main" | awk '/^ *Height:/ { print $NF }')"
  click_at "$main" "$x" "$((height - 311 + y))"
}

# Types path into the file dialog titled $1 (its file name field has the focus)
# and confirms.
answer_dialog() {
  local d frame
  d="$(window "$1")"
  xdotool windowactivate --sync "$d" >/dev/null
  frame="$(frame_of "$d")"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$2"
  # A first Return may only close the name completion's list: Return again
  # when the dialog is still there once the program has answered.
  for _ in 1 2 3; do
    xdotool key Return
    within 10 closed "$d" "$frame" && return 0
  done
  fail "the dialog '$1' did not take $2 (its frame $frame viewable: $(viewable "$frame" && echo yes || echo no))"
}

# Clicks "Converting" in window $1, then presses keys $2 for the Save As
# dialog, until the dialog is there: on a busy machine a click or a key can
# reach the window before it takes them, and saving waits for a conversion.
# Converting again is harmless.
convert_and_ask_to_save() {
  local id=$1 keys=$2 deadline=$((SECONDS + 90))
  while [ $SECONDS -lt $deadline ]; do
    timeout 5 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    click_client "$id" 437 292 # "Converting"
    timeout 5 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers $keys
    timeout 15 xdotool search --sync --onlyvisible --name '^Save As$' >/dev/null 2>&1 && return 0
  done
  fail "no Save As dialog after Converting and $keys for 90 s; program output: $(cat "$work/program.log")"
}

# Converts in window $1 and saves the ADIF pane to $2 through File > Save
# ADIF (Ctrl+S), then waits for the file.
convert_and_save() {
  convert_and_ask_to_save "$1" ctrl+s
  answer_dialog '^Save As$' "$2"
  within 60 test -s "$2" || fail "nothing saved to $2 in 60 s; output: $(cat "$work/program.log")"
}

# The text on the clipboard.
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true; }

# Presses keys $2 in window $1 until the clipboard holds exactly $3: a key can
# reach a window that is still busy, or one not yet active.
copy_until() {
  local id=$1 keys=$2 want=$3 deadline=$((SECONDS + 30))
  until [ "$(clipboard)" = "$want" ]; do
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "the clipboard holds '$(clipboard)', not '$want'; output: $(cat "$work/program.log")"
    timeout 5 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers $keys
    for _ in 1 2 3 4 5; do
      sleep 0.1
      [ "$(clipboard)" = "$want" ] && return 0
    done
  done
}

# Clicks the warning count beside "Converting" until the list shows; prints
# the list's window id.
open_warnings() {
  local main=$1 id
  warnings_shown() {
    id="$(xdotool search --onlyvisible --name '^Warnings$' 2>/dev/null | head -n1)"
    [ -n "$id" ]
  }
  for _ in 1 2 3; do
    click_client "$main" 492 292
    within 20 warnings_shown && { echo "$id"; return 0; }
  done
  fail "no warning list from the count beside Converting; output: $(cat "$work/program.log")"
}

adif3_box() {
  local w list log="$work/log.cbr"
  # Line 4 is clean; 5 has a mode without an ADIF mode, 6 no received call,
  # 7 a zone that does not exist.
  printf '%s\r\n' 'START-OF-LOG: 3.0' 'CONTEST: CQ-WW-CW' 'CALLSIGN: W1AW' \
    'QSO: 14025 CW 2020-11-28 0712 W1AW 599 5 K1ABC 599 14' \
    'QSO: 14074 DG 2020-11-28 0713 W1AW 599 5 K1ABD 599 14' \
    'QSO: 14025 CW 2020-11-28 0714 W1AW 599 5 599 14' \
    'QSO: 14025 CW 2020-11-28 0715 W1AW 599 5 K1ABE 599 41' 'END-OF-LOG:' >"$log"
  step "load a log, tick ADIF 3, convert, save"
  start
  w="$(window "$main_title")"
  xdotool windowactivate --sync "$w" >/dev/null
  xdotool key --clearmodifiers ctrl+o
  answer_dialog '^Open$' "$log"
  click_client "$w" 206 288 # the "ADIF 3" check box
  convert_and_save "$w" "$work/three.adi"
  tr -d '\r' <"$work/three.adi" | grep -q '^<ADIF_VER:5>3\.1\.4$' || fail "no ADIF 3 header: $(cat "$work/three.adi")"
  tr -d '\r' <"$work/three.adi" | grep -q '<CALL:5>K1ABC.*<BAND:3>20m.*<CQZ:2>14' || fail "no ADIF 3 record: $(cat "$work/three.adi")"

  step "the warning count opens the list; choosing a warning selects its line"
  list="$(open_warnings "$w")"
  copy_until "$list" 'ctrl+a ctrl+c' "$(printf '%s\n' \
    'line 5: mode DG has no ADIF mode, 1 QSO line from here written without MODE: give it one in MODE.txt with a line such as DG=FT8' \
    'line 6: no received call' \
    "line 7: the received exchange does not fit CQ-WW-CW: '41' is no cqz")"
  xdotool windowactivate --sync "$list" >/dev/null
  xdotool key --clearmodifiers Home Down Return
  copy_until "$w" 'ctrl+c' 'QSO: 14025 CW 2020-11-28 0714 W1AW 599 5 599 14'

  step "untick it: the same log converts as before"
  click_client "$w" 206 288
  convert_and_save "$w" "$work/default.adi"
  tr -d '\r' <"$work/default.adi" | grep -q '^<ADIF_VER:3>2\.0$' || fail "the default output did not come back: $(cat "$work/default.adi")"
  close_window "$w"; gone "$w"; finish
}

adif_to_cabrillo() {
  local w log="$work/contest.adi" saved="$work/DL1ABC-CQ-WW-CW.log"
  # Two CQ WW records out of time order, naming their contest and station,
  # so that the Cabrillo Header window has nothing to ask.
  printf '%s\n' 'Contest export' '<ADIF_VER:5>3.1.4<EOH>' \
    '<CALL:6>JA1ZLO<QSO_DATE:8>20231125<TIME_ON:6>000107<FREQ:6>14.025<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>599<CQZ:2>25<MY_CQ_ZONE:2>14<STATION_CALLSIGN:6>DL1ABC<CONTEST_ID:8>CQ-WW-CW<EOR>' \
    '<CALL:4>W1AW<QSO_DATE:8>20231125<TIME_ON:4>0000<FREQ:5>7.009<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>599<SRX_STRING:2>05<STX_STRING:2>14<STATION_CALLSIGN:6>DL1ABC<CONTEST_ID:8>CQ-WW-CW<EOR>' \
    >"$log"
  step "load an ADIF log (Ctrl+Shift+O), convert, save the Cabrillo log (Ctrl+Shift+S)"
  start
  w="$(window "$main_title")"
  xdotool windowactivate --sync "$w" >/dev/null
  xdotool key --clearmodifiers ctrl+shift+o
  answer_dialog '^Open$' "$log"
  convert_and_ask_to_save "$w" ctrl+shift+s
  answer_dialog '^Save As$' "$saved"
  within 60 test -s "$saved" || fail "nothing saved to $saved in 60 s; output: $(cat "$work/program.log")"

  step "the saved log holds the QSO lines in time order, each ending in CR LF"
  [ "$(grep '^QSO:' "$saved")" = "$(printf '%s\r\n' \
    'QSO:  7009 CW 2023-11-25 0000 DL1ABC        599 14     W1AW          599 05' \
    'QSO: 14025 CW 2023-11-25 0001 DL1ABC        599 14     JA1ZLO        599 25')" ] ||
    fail "the QSO lines are not as expected: $(cat -A "$saved")"
  [ "$(head -n 3 "$saved" | tr -d '\r')" = "$(printf '%s\n' 'START-OF-LOG: 3.0' \
    'CONTEST: CQ-WW-CW' 'CALLSIGN: DL1ABC')" ] || fail "the header is not as expected: $(cat -A "$saved")"
  [ "$(tail -n 1 "$saved")" = $'END-OF-LOG:\r' ] || fail "no END-OF-LOG: $(cat -A "$saved")"
  close_window "$w"; gone "$w"; finish
}

case "$mode" in
  info-probe) info_probe ;;
  program) whole_program ;;
  adif3) adif3_box ;;
  cabrillo) adif_to_cabrillo ;;
  *) fail "unknown mode $mode" ;;
esac
echo "PASS: $mode"
