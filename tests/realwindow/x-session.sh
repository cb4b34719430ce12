# Sourced: a private X server (Xvfb) with openbox as its window manager, for
# the tests that drive a real window with xdotool.
#
#   x_session_start WORK WIDTH HEIGHT   starts both (logs in WORK), exports
#                                       DISPLAY; says why on standard error and
#                                       returns 1 when one does not start
#   x_session_stop                      ends them again, each by its id
#
# Each step waits for what it needs, never for a fixed time: the server is
# asked whether it takes connections before the window manager starts, and
# the window manager whether it manages the screen. On a machine busy with
# other work a start can take long or a process can die while starting (a
# display number taken meanwhile by another server): each wait has a generous
# bound and a process that died is started again, a few times at most.

x_session_pids=()
x_session_xvfb=""
x_session_wm=""

. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/within.sh"

x_session_alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

# Waits up to $2 seconds until "${@:3}" succeeds or process $1 has died;
# succeeds when the process lives and the condition holds.
x_session_until() {
  local pid=$1 seconds=$2
  shift 2
  within "$seconds" x_session_done_or_dead "$pid" "$@"
  x_session_alive "$pid" && "$@"
}
x_session_done_or_dead() {
  local pid=$1
  shift
  "$@" || ! x_session_alive "$pid"
}

# Ends one process by its id and waits for it.
x_session_end() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  within 10 x_session_gone "$pid" || kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
x_session_gone() { ! x_session_alive "$1"; }

# The server answers a client's request: it takes connections.
x_session_server_ready() { xdpyinfo >/dev/null 2>&1; }

# The window manager manages the screen: the root window names its check
# window, and that window names itself back (a stale property left by a
# manager that died does not count).
x_session_wm_ready() {
  local check back
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$check" ] || return 1
  back=$(xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ "$back" = "$check" ]
}

# One start of Xvfb; sets DISPLAY. Returns 1 when it died or did not answer.
x_session_start_server() {
  local work=$1 width=$2 height=$3
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$work/display" \
    >>"$work/xvfb.log" 2>&1 &
  x_session_xvfb=$!
  x_session_pids+=("$x_session_xvfb")
  # The display number is written once the server listens.
  if ! x_session_until "$x_session_xvfb" 60 test -s "$work/display"; then
    x_session_end "$x_session_xvfb"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
  if ! x_session_until "$x_session_xvfb" 60 x_session_server_ready; then
    x_session_end "$x_session_xvfb"
    return 1
  fi
}

# One start of openbox on the server. Returns 1 when it died or did not
# take the screen.
x_session_start_wm() {
  local work=$1 config
  config="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/openbox-rc.xml"
  openbox --sm-disable --config-file "$config" >>"$work/openbox.log" 2>&1 &
  x_session_wm=$!
  x_session_pids+=("$x_session_wm")
  if ! x_session_until "$x_session_wm" 60 x_session_wm_ready; then
    x_session_end "$x_session_wm"
    return 1
  fi
}

x_session_start() {
  local work=$1 width=$2 height=$3 try
  for try in 1 2 3; do
    if x_session_start_server "$work" "$width" "$height"; then
      # A window manager that dies on a server that still answers is started
      # again on the same server.
      for _ in 1 2 3; do
        x_session_start_wm "$work" && return 0
        x_session_alive "$x_session_xvfb" && x_session_server_ready || break
      done
      x_session_end "$x_session_xvfb"
    fi
    echo "X session, try $try of 3: did not start" >>"$work/xvfb.log"
  done
  echo "Xvfb or openbox did not start in 3 tries." >&2
  echo "--- Xvfb: $(cat "$work/xvfb.log" 2>/dev/null)" >&2
  echo "--- openbox: $(cat "$work/openbox.log" 2>/dev/null)" >&2
  return 1
}

x_session_stop() {
  local p
  for p in "${x_session_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${x_session_pids[@]}"; do
    x_session_end "$p"
  done
  x_session_pids=()
  x_session_xvfb=""
  x_session_wm=""
}
