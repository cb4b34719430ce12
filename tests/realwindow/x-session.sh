# Sourced: a private X server (Xvfb) with openbox as its window manager, for
# the tests that drive a real window with xdotool.
#
#   x_session_start WORK WIDTH HEIGHT   starts both (logs in WORK), exports
#                                       DISPLAY; says why on standard error and
#                                       returns 1 when one does not start
#   x_session_stop                      ends them again

x_session_pids=()

x_session_start() {
  local work=$1 width=$2 height=$3 config
  config="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/openbox-rc.xml"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  x_session_pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; return 1; }
  export DISPLAY=":$(cat "$work/display")"
  openbox --sm-disable --config-file "$config" >"$work/openbox.log" 2>&1 &
  x_session_pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "openbox did not start: $(cat "$work/openbox.log")" >&2
  return 1
}

x_session_stop() {
  local p
  for p in "${x_session_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${x_session_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  x_session_pids=()
}
