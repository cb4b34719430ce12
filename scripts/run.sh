#!/usr/bin/env bash
# Starts the program from the release build.
set -euo pipefail
bin="$(dirname "$0")/../build/release/bin"
exec "$bin/ravenquay-convert" "$(dirname "$0")/../resources/sample.cbr"
