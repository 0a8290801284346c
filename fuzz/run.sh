#!/usr/bin/env bash
# Runs every fuzzer built in build-fuzz for FUZZ_SECONDS seconds each (45 by default), starting
# from the seeds in fuzz/corpus/<name> and keeping what it finds in build-fuzz/corpus/<name>.
# A crash, a hang or a sanitizer report stops the run with a non-zero status; the input that
# caused it is left in build-fuzz/artifacts/ (run build-fuzz/fuzz-<name> <file> to see it again).
# FUZZ_SEED fixes libFuzzer's random seed and FUZZ_RUNS caps the inputs per target, so that a
# run is a replay: the same binary, seeds, seed number and cap give the same inputs. The test
# command uses both, so CI replays a prefix of what was run before a change was submitted.
# The long run by hand, after building (see fuzz/CMakeLists.txt), random and unbounded:
#   FUZZ_SECONDS=3600 bash fuzz/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-45}
SEED=${FUZZ_SEED:-0}   # 0: libFuzzer draws one
RUNS=${FUZZ_RUNS:--1}  # -1: no cap
# libFuzzer takes 0 as "no limit"; here it means no run at all.
if [ "$SECONDS_EACH" -le 0 ]; then
  echo "fuzzers skipped (FUZZ_SECONDS=$SECONDS_EACH)"
  exit 0
fi
mkdir -p "$BUILD/artifacts" "$BUILD/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=8}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for fuzzer in "$BUILD"/fuzz-*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  name=${fuzzer##*/fuzz-}
  work="$BUILD/corpus/$name"
  mkdir -p "$work"
  log="$BUILD/logs/$name.log"
  echo "-- fuzz-$name for ${SECONDS_EACH}s"
  if "$fuzzer" -max_total_time="$SECONDS_EACH" -seed="$SEED" -runs="$RUNS" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$name-" \
       "$work" "fuzz/corpus/$name" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "   $runs executions, no crash, hang or report (corpus $(ls "$work" | wc -l) inputs)"
  else
    echo "   FAILED: see $log and $BUILD/artifacts/"
    tail -40 "$log"
    status=1
  fi
done
exit $status
