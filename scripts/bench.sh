#!/usr/bin/env bash
# Runs every benchmark executable of the release build, then prints the rows
# they left for the summary table.
set -euo pipefail
bin="$(cd "$(dirname "$0")/../build/release/bin" && pwd)"
shopt -s nullglob
benches=("$bin"/bench_*)
if [ "${#benches[@]}" -eq 0 ]; then
  echo "no benchmarks built"
  exit 0
fi
RAVENQUAY_BENCH_SUMMARY="$(mktemp)"
export RAVENQUAY_BENCH_SUMMARY
trap 'rm -f "$RAVENQUAY_BENCH_SUMMARY"' EXIT
for b in "${benches[@]}"; do
  echo "== $(basename "$b")"
  "$b"
done
echo
echo "== summary (medians)"
printf '| %-44s | %10s | %s\n' "what" "median" "rate, memory"
printf '|%s|%s|%s\n' "----------------------------------------------" "------------" "---------------------------"
while IFS=$'\t' read -r what median detail; do
  printf '| %-44s | %10s | %s\n' "$what" "$median" "$detail"
done < "$RAVENQUAY_BENCH_SUMMARY"
