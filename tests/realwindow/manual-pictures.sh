#!/usr/bin/env bash
# scripts/screenshots.sh into a scratch folder: every picture the manual shows
# is made, a PNG of the window's size, and the pages name no other.
#
#   screenshots-run.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=${1:?source folder}
build=${2:?build folder}
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$source_dir/scripts/screenshots.sh" "$build" "$out"
shown="$(grep -ohE '\(images/[a-z0-9-]+\.png\)' "$source_dir"/docs/*.md | sed 's/^(images\///; s/)$//' | sort -u)"
[ -n "$shown" ] || fail "the manual shows no picture"
for name in $shown; do
  [ -f "$out/$name" ] || fail "the manual shows $name, which screenshots.sh did not make"
  # At least a window: 300 x 150 dots.
  read -r w h < <(file -b "$out/$name" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p')
  [ "${w:-0}" -ge 300 ] && [ "${h:-0}" -ge 150 ] || fail "$name is $(file -b "$out/$name")"
done
echo "PASS: $(echo $shown)"
