#!/usr/bin/env bash
# Runs every benchmark executable of the release build.
set -euo pipefail
bin="$(cd "$(dirname "$0")/../build/release/bin" && pwd)"
shopt -s nullglob
benches=("$bin"/bench_*)
if [ "${#benches[@]}" -eq 0 ]; then
  echo "no benchmarks built"
  exit 0
fi
for b in "${benches[@]}"; do
  echo "== $(basename "$b")"
  "$b"
done
