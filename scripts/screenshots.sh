#!/usr/bin/env bash
# The manual's pictures, made from the real window: starts the program of a
# build on a private X server (Xvfb) under a window manager (openbox), loads
# the repository's sample logs, converts and checks them, opens the lists and
# the Cabrillo Header window, and writes what the screen shows as
# docs/images/*.png.
#
#   screenshots.sh [BUILD_DIR [IMAGES_DIR]]
#
# BUILD_DIR is build/dev by default (make screenshots), IMAGES_DIR
# docs/images. A picture of 200 KB or more is refused: the manual and the
# repository carry them.
#
# Each step waits for the state it needs (a window shown, the program done
# with what it was sent, the picture still), with a bound and a message
# saying what it saw; nothing waits a fixed time. Needs Xvfb, openbox,
# xdotool, xprop and xwininfo (scripts/setup.sh installs them).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/dev}" && pwd)"
images="${2:-$root/docs/images}"
. "$root/tests/realwindow/x-session.sh"

readonly main_title='^Ravenquay [0-9.]+$'

fail() { echo "screenshots.sh: $*" >&2; exit 1; }
step() { echo "-- $*"; }

for tool in Xvfb openbox xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
for program in Ravenquay ravenquay-convert window_shot; do
  [ -x "$build/bin/$program" ] || fail "no $build/bin/$program: build first (make build-dev)"
done

work="$(mktemp -d)"
app_pid=""
cleanup() {
  local status=$?
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  x_session_stop
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ] && [ -s "$work/program.log" ]; then
    echo "--- program output (last lines):" >&2
    tail -n 40 "$work/program.log" >&2
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# The program in a folder of its own: its settings file lives beside it, and
# a fresh one places every window where the window manager puts it.
program="$work/program"
mkdir -p "$program" "$work/logs" "$work/shots"
cp "$build/bin/Ravenquay" "$build/bin"/*.txt "$program/"
cp "$root/resources/sample.cbr" "$root/tests/fixtures/first-steps"/* \
  "$root/tests/fixtures/adif3-warnings.cbr" "$work/logs/"
# The logbook's contest QSOs as the ADIF 3 output gives them: records that
# name their contest and station, so that Converting asks for nothing.
ASAN_OPTIONS=detect_leaks=0 "$build/bin/ravenquay-convert" --adif3 --quiet \
  -o "$work/logs/contest.adi" "$work/logs/contest.cbr" || fail "the converter did not convert contest.cbr"

# The sanitizers of a dev build stay on; leaks are not this script's concern.
export ASAN_OPTIONS="detect_leaks=0"
unset QT_QPA_PLATFORM
export QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1 XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

x_session_start "$work" 1280 1024 || fail "no X session"

# --- helpers ---------------------------------------------------------------

start() { # LOG: the window with that log loaded
  "$program/Ravenquay" "$@" >>"$work/program.log" 2>&1 &
  app_pid=$!
}
stop() {
  [ -n "$app_pid" ] || return 0
  kill "$app_pid" 2>/dev/null || true
  within 30 ended || fail "the program did not end in 30 s"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# The visible window whose title matches $1; prints its id.
window() {
  local id
  id="$(timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1)" ||
    fail "no window '$1' in 60 s; program output: $(cat "$work/program.log")"
  [ -n "$id" ] || fail "no window '$1'"
  echo "$id"
}

# The program's main thread waits for events: it has handled all it was sent.
program_idle() {
  local stat
  stat="$(cat "/proc/$app_pid/task/$app_pid/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  [ "${stat%% *}" = S ]
}

# Window $1's frame on the screen, "x y width height", into $frame (empty
# while the window is not managed, mapped and framed).
read_frame() {
  local id=$1 l r t b x y w h
  frame=""
  xprop -id "$id" WM_STATE 2>/dev/null | grep -q Normal || return 1
  IFS=', ' read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
  [ -n "${b:-}" ] || return 1
  read -r x y w h < <(xwininfo -id "$id" 2>/dev/null | awk '
    /Map State: IsViewable/ { viewable = 1 }
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { if (viewable) print x, y, w, h }')
  [ -n "${h:-}" ] || return 1
  frame="$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Grabs window $1 with its frame until the picture holds still: two grabs in
# a row alike, the program idle at both, and, when $2 names an earlier
# picture, different from it (what was clicked has shown). Gives up after $3
# seconds (default 60). The picture is left in $shot.
shot="" shots=0
picture() {
  local id=$1 before=${2:-} seconds=${3:-60} last=""
  grabs=0
  still() {
    program_idle && read_frame "$id" || return 1
    grabs=$((grabs + 1))
    shots=$((shots + 1))
    shot="$work/shots/$shots.png"
    # shellcheck disable=SC2086
    "$build/bin/window_shot" "$shot" $frame 2>>"$work/program.log" || return 1
    program_idle || return 1
    if [ -n "$before" ] && cmp -s "$shot" "$before"; then last=""; return 1; fi
    if [ -n "$last" ] && cmp -s "$shot" "$last"; then return 0; fi
    last=$shot
    return 1
  }
  within "$seconds" still
}
# Writes window $1's still picture as docs/images/$2, different from $3 when
# given.
shoot() {
  local id=$1 name=$2 size
  picture "$id" "${3:-}" ||
    fail "$name: window $id did not hold still in 60 s (frame '${frame:-none}', $grabs grabs)"
  size=$(stat -c %s "$shot")
  [ "$size" -lt 204800 ] || fail "$name: $((size / 1024)) KB, more than a picture of the manual may take"
  cp "$shot" "$images/$name"
  echo "$name: $((size / 1024)) KB"
}
# Does "$@" (a click, a key) in main window $1 until its picture changes
# from the still one before: a click can reach a window that does not take
# it yet. Tried three times, each given 20 s to show; what changes nothing
# after that fails, named by $2.
until_changed() {
  local id=$1 what=$2 before
  shift 2
  picture "$id" || fail "$what: window $id did not hold still before"
  before=$shot
  for _ in 1 2 3; do
    "$@"
    picture "$id" "$before" 20 && return 0
  done
  fail "$what changed nothing in window $id in 3 tries"
}
key() { # ID KEYS
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers "$2"
}

# Clicks (x, y) of the main window's client area: the menu bar sits above the
# layout's 876 x 311.
click_client() {
  local main=$1 x=$2 y=$3 height
  height="$(xwininfo -id "$main" | awk '/^ *Height:/ { print $NF }')"
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  xdotool mousemove --window "$main" "$x" "$((height - 311 + y))" click 1
}
# Clicks the count right of "Converting" until the list shows beside main
# window $1: a window of the program's own that the window manager manages
# (a menu is not managed), whatever its title says of the log; prints its id.
open_list() {
  local main=$1 id=""
  list_shown() {
    local candidate
    id=""
    for candidate in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
      [ "$candidate" = "$main" ] && continue
      xprop -id "$candidate" WM_STATE 2>/dev/null | grep -q Normal || continue
      id=$candidate
      return 0
    done
    return 1
  }
  for _ in 1 2 3; do
    click_client "$main" 492 292
    within 20 list_shown && { echo "$id"; return 0; }
  done
  fail "no list beside the window from the count beside Converting; output: $(cat "$work/program.log")"
}

mkdir -p "$images"

# --- the pictures ----------------------------------------------------------

step "main.png: the sample log converted with ADIF 3"
start "$work/logs/sample.cbr"
w="$(window "$main_title")"
until_changed "$w" '"ADIF 3"' click_client "$w" 206 288
until_changed "$w" '"Converting"' click_client "$w" 437 292
shoot "$w" main.png

stop

step "findings.png: File > Check Cabrillo on the contest log: its verdict and its score"
start "$work/logs/contest.cbr"
w="$(window "$main_title")"
until_changed "$w" 'Ctrl+K' key "$w" ctrl+k
list="$(open_list "$w")"
shoot "$list" findings.png
stop

step "warnings.png: what the ADIF 3 output could not place"
start "$work/logs/adif3-warnings.cbr"
w="$(window "$main_title")"
until_changed "$w" '"ADIF 3"' click_client "$w" 206 288
until_changed "$w" '"Converting"' click_client "$w" 437 292
list="$(open_list "$w")"
shoot "$list" warnings.png
stop

step "cabrillo.png: the logbook's contest QSOs as a Cabrillo log"
start "$work/logs/contest.adi"
w="$(window "$main_title")"
until_changed "$w" '"Converting"' click_client "$w" 437 292
shoot "$w" cabrillo.png
stop

step "header.png: the Cabrillo Header window, opened by Converting a logbook that names no contest"
start "$work/logs/logbook.adi"
w="$(window "$main_title")"
picture "$w" || fail "window $w did not hold still"
header_shown() { xdotool search --onlyvisible --name '^Cabrillo Header$' >/dev/null 2>&1; }
for _ in 1 2 3; do
  click_client "$w" 437 292
  within 20 header_shown && break
done
shoot "$(window '^Cabrillo Header$')" header.png
stop

step "merge.png: File > Merge into ADIF... of the contest log into the logbook"
start "$work/logs/contest.cbr"
w="$(window "$main_title")"
picture "$w" || fail "window $w did not hold still"
before=$shot
open_dialog() { xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1; }
menu_open() {
  local candidate
  for candidate in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [ "$candidate" = "$w" ] && continue
    xprop -id "$candidate" WM_STATE 2>/dev/null | grep -q Normal || return 0
  done
  return 1
}
# File on the menu bar, then from its end: Cabrillo Header..., Merge into ADIF....
for _ in 1 2 3; do
  xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
  xdotool mousemove --window "$w" 20 9 click 1
  within 10 menu_open || continue
  xdotool key Up Up Return
  within 20 open_dialog && break
  xdotool key Escape
done
open_dialog || fail "File > Merge into ADIF... opened no dialog; output: $(cat "$work/program.log")"
d="$(window '^Open$')"
xdotool windowactivate --sync "$d" >/dev/null 2>&1 || true
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 "$work/logs/logbook.adi"
dialog_gone() { ! open_dialog; }
for _ in 1 2 3; do
  xdotool key Return
  within 10 dialog_gone && break
done
dialog_gone || fail "the Open dialog did not take the logbook"
picture "$w" "$before" || fail "the merge changed nothing in the window"
shoot "$w" merge.png
stop

echo "screenshots.sh: main.png findings.png warnings.png cabrillo.png header.png merge.png in $images"
