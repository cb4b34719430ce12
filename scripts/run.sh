#!/usr/bin/env bash
# Starts the program from the release build. Without a display there is no
# window to show: the bundled sample log is converted on the command line instead.
set -euo pipefail
here="$(dirname "$0")"
bin="$here/../build/release/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: converting resources/sample.cbr with ravenquay-convert instead of opening the window."
  exec "$bin/ravenquay-convert" "$here/../resources/sample.cbr"
fi
exec "$bin/Ravenquay"
