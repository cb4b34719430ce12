#!/usr/bin/env bash
# Redraws resources/ravenquay.png and resources/ravenquay.ico from
# resources/icon/DrawIcon.cpp. Not part of the build: run it after changing the
# drawing and commit the two files. Needs only what scripts/setup.sh installs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -fPIC -O1 -o "$work/draw-icon" "$root/resources/icon/DrawIcon.cpp" \
  $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw-icon" "$root/resources"
ls -l "$root/resources/ravenquay.png" "$root/resources/ravenquay.ico"
