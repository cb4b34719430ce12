#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for FUZZ_SECONDS each (default
# 300), one after the other, starting from the committed corpus and the inputs
# of past findings (fuzz/regression/<name>). New inputs go
# to build/fuzz/corpus/<name>, findings to build/fuzz/findings/<name>; a
# finding stops the run with a non-zero status. FUZZ_TARGETS picks targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/fuzz/bin"
seconds="${FUZZ_SECONDS:-300}"
if [ -n "${FUZZ_TARGETS:-}" ]; then
  targets="$FUZZ_TARGETS"
else
  targets="$(cat "$root/build/fuzz/fuzz-targets.txt")"
fi
status=0
for name in $targets; do
  work="$root/build/fuzz/corpus/$name"
  findings="$root/build/fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  echo "== fuzz_$name for ${seconds} s"
  if ! ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      "$bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$root/fuzz/corpus/$name" \
      $([ -d "$root/fuzz/regression/$name" ] && echo "$root/fuzz/regression/$name"); then
    echo "fuzz_$name: finding saved in $findings"
    status=1
  fi
done
exit "$status"
