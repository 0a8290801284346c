#!/usr/bin/env bash
# Runs every fuzzer built in build-fuzz (see fuzz/CMakeLists.txt), in one of two ways.
#
# The test command's way, a replay (FUZZ_RUNS set): every input of fuzz/corpus/<name> is run
# once, then each target explores for exactly FUZZ_RUNS inputs from the fixed seed FUZZ_SEED (1
# by default), starting from those seeds in a fresh folder of its own. No time limit cuts a run
# short, so the same commit gives the same inputs, and the same verdict, on any machine and on
# every run: a faster machine only finishes sooner.
#   FUZZ_RUNS=20000 bash fuzz/run.sh
#
# A developer's way, open-ended (FUZZ_RUNS unset): each target explores for FUZZ_SECONDS seconds
# (45 by default) from a random seed, and keeps what it finds in build-fuzz/corpus/<name> for the
# next run; an hour a target:
#   FUZZ_SECONDS=3600 bash fuzz/run.sh
#
# Either way a crash, a hang (10 s on one input) or a sanitizer report stops that target with a
# non-zero status; the input that caused it is left in build-fuzz/artifacts/ (run
# build-fuzz/fuzz-<name> <file> to see it again). Each such input is mended and then added to
# fuzz/corpus/<name>, so that every later replay runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD:-build-fuzz}
mkdir -p "$BUILD/artifacts" "$BUILD/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=8}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# What no input may pass, whichever way the run goes.
common=(-timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1)

if [ -n "${FUZZ_RUNS:-}" ]; then
  mode=replay
  SEED=${FUZZ_SEED:-1}
  [ "$SEED" -gt 0 ] || { echo "FUZZ_SEED must be a number above 0 for a replay" >&2; exit 2; }
  [ "$FUZZ_RUNS" -ge 0 ] || { echo "FUZZ_RUNS must be 0 or more" >&2; exit 2; }
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/tolvek-fuzz-run-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  # libFuzzer's mutations take values from the comparisons the target made, pointers among them:
  # with the addresses laid out at random on each start, two runs of one seed part ways within a
  # few thousand inputs. Without that randomness they stay the same input for input.
  if setarch -R true 2>/dev/null; then
    fixed=(setarch -R)
  else
    echo "fuzz: cannot turn off address randomisation here (setarch -R): the replay may vary" >&2
    fixed=()
  fi
  # The same holds for every other value the targets compare that is not the input's: the clock,
  # the temporary folders' names and inodes. Two runs of one commit agreed with each other in the
  # same minute and parted ways minutes apart until the mutations stopped taking compared values
  # (-use_cmp=0, -use_memmem=0); the inputs are still guided by the code they reach.
  replay=(-use_cmp=0 -use_memmem=0)
else
  mode=explore
  fixed=()
  replay=()
  SECONDS_EACH=${FUZZ_SECONDS:-45}
  if [ "$SECONDS_EACH" -le 0 ]; then
    echo "fuzzers skipped (FUZZ_SECONDS=$SECONDS_EACH)"
    exit 0
  fi
fi

status=0
for fuzzer in "$BUILD"/fuzz-*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  name=${fuzzer##*/fuzz-}
  seeds="fuzz/corpus/$name"
  log="$BUILD/logs/$name.log"
  : >"$log"
  if [ "$mode" = replay ]; then
    echo "-- fuzz-$name: its $(ls "$seeds" | wc -l) seeds, then $FUZZ_RUNS inputs from seed $SEED"
    # Each seed alone first: a mended crash stays mended.
    mapfile -t files < <(find "$seeds" -type f | LC_ALL=C sort)
    if ! "$fuzzer" "${common[@]}" -artifact_prefix="$BUILD/artifacts/$name-" "${files[@]}" >>"$log" 2>&1; then
      echo "   FAILED on a seed: see $log"
      tail -40 "$log"
      status=1
      continue
    fi
    work="$scratch/$name"
    mkdir -p "$work"
    set -- "${replay[@]}" -seed="$SEED" -runs="$FUZZ_RUNS" -max_total_time=0 -reload=0 "$work" "$seeds"
  else
    echo "-- fuzz-$name for ${SECONDS_EACH}s"
    work="$BUILD/corpus/$name"
    mkdir -p "$work"
    set -- -max_total_time="$SECONDS_EACH" "$work" "$seeds"
  fi
  if "${fixed[@]}" "$fuzzer" "${common[@]}" -artifact_prefix="$BUILD/artifacts/$name-" "$@" >>"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo "?")
    echo "   $runs executions, no crash, hang or report (corpus $(ls "$work" | wc -l) inputs)"
  else
    echo "   FAILED: see $log and $BUILD/artifacts/"
    tail -40 "$log"
    status=1
  fi
done
exit $status
