#!/usr/bin/env bash
# CI's fuzzing: every libFuzzer target of the fuzz build (fuzz/CMakeLists.txt)
# runs FUZZ_SECONDS (default 60) from the committed corpus fuzz/corpus/<name>
# and the inputs of past findings fuzz/regression/<name>, FUZZ_JOBS targets at
# a time (default: one a processor), under ASan and UBSan, with a bound on
# each input's time and on the memory. A finding fails the run; the log then
# names the target, the invariant it broke (the target's own message, or the
# sanitizer's summary), and the input in hex, minimized for up to
# FUZZ_MINIMIZE_SECONDS (default 60). The input and each target's whole log
# stay in build/fuzz/ci/<name>/. FUZZ_TARGETS picks targets by name.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/fuzz/bin"
out="$root/build/fuzz/ci"
seconds="${FUZZ_SECONDS:-60}"
minimize="${FUZZ_MINIMIZE_SECONDS:-60}"
jobs="${FUZZ_JOBS:-$(nproc)}"
# Bigger inputs than this find nothing the smaller ones do not, and slow
# every run down.
max_len=4096

if [ -n "${FUZZ_TARGETS:-}" ]; then
  targets="$FUZZ_TARGETS"
else
  targets="$(cat "$root/build/fuzz/fuzz-targets.txt")"
fi
[ -n "$targets" ] || { echo "fuzz-ci: no fuzz target in $bin" >&2; exit 1; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One target: its own folder, its log, its status in <folder>/status.
run_target() {
  local name="$1" dir="$out/$1"
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  local seeds=("$root/fuzz/corpus/$name")
  [ -d "$root/fuzz/regression/$name" ] && seeds+=("$root/fuzz/regression/$name")
  local status=0
  # New inputs go to the first folder only: the committed ones stay as
  # they are. -timeout bounds an input's time (a hang), -rss_limit_mb and
  # -malloc_limit_mb the memory.
  "$bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$dir/" "$dir/corpus" "${seeds[@]}" >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

# The invariant a finding broke: the target's message before libFuzzer's or a
# sanitizer's report, and the sanitizer's summary when there is one.
what_broke() {
  local log="$1"
  awk '
    /^==[0-9]+==(ERROR| ERROR)|^ERROR: libFuzzer|runtime error:/ && !done {
      if (last != "") print "  invariant: " last
      done = 1
    }
    !done && !/^(INFO|#[0-9]|MS:|base unit|0x|\\x|Done|stat::|Running|Executed|==)/ && NF { last = $0 }
    /^SUMMARY:|ERROR: libFuzzer: (timeout|out-of-memory)|runtime error:/ { print "  " $0 }
  ' "$log" | head -n 6
}

report_finding() {
  local name="$1" dir="$out/$1"
  local input
  input="$(ls -1 "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* 2>/dev/null | head -n 1 || true)"
  echo "== fuzz_$name: FINDING (exit status $(cat "$dir/status"))"
  what_broke "$dir/log"
  if [ -z "$input" ]; then
    echo "  no input was saved; the log's end:"
    tail -n 20 "$dir/log" | sed 's/^/  | /'
    return
  fi
  # A smaller input that breaks the same, within a bounded time; the
  # original when none is found.
  local small="$dir/minimized"
  case "$(basename "$input")" in
    crash-* | leak-*)
      timeout $((minimize + 30)) "$bin/fuzz_$name" -minimize_crash=1 -max_total_time="$minimize" \
        -timeout=10 -rss_limit_mb=2048 -exact_artifact_path="$small" "$input" \
        >"$dir/minimize.log" 2>&1 || true
      ;;
  esac
  [ -s "$small" ] || cp "$input" "$small"
  echo "  input: ${input#"$root"/} ($(stat -c %s "$input") bytes)"
  echo "  minimized, $(stat -c %s "$small") bytes, in hex:"
  od -An -v -tx1 "$small" | head -n 64 | sed 's/^ */    /'
  [ "$(stat -c %s "$small")" -le 1024 ] || echo "    ... (all of it in ${small#"$root"/})"
  echo "  replay: build/fuzz/bin/fuzz_$name ${small#"$root"/}"
}

mkdir -p "$out"
started=$(date +%s)
echo "== fuzzing ($targets ) for ${seconds} s each, $jobs at a time"
running=0
for name in $targets; do
  if [ ! -x "$bin/fuzz_$name" ]; then
    echo "fuzz-ci: no target fuzz_$name in $bin" >&2
    exit 1
  fi
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for name in $targets; do
  dir="$out/$name"
  stats="$(grep -a -E '^#[0-9]+[[:space:]]+DONE' "$dir/log" | tail -n 1 || true)"
  if [ "$(cat "$dir/status")" = 0 ]; then
    echo "fuzz_$name: clean; ${stats:-no final statistics}"
  else
    report_finding "$name"
    failed=1
  fi
done
echo "== fuzzing took $(($(date +%s) - started)) s"
exit "$failed"
