#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test. The GUI tests need an X server: without a
# display they run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

run_x() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1600x1200x24" "$@"; fi
}

echo "== unit and GUI tests"
run_x ctest --test-dir build --output-on-failure -j"$(nproc)"

# --- Sanitizers: the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
# its own folder. Any report fails the test that caused it (ASan exits non-zero, UBSan aborts).
# Leaks inside GTK and the libraries under it are suppressed (tests/lsan.supp); the program's
# own are not.
echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
# -O1 -g1 halves the build time of -O2 -g and keeps file and line in every report.
BUILD_DIR=build-asan bash scripts/build.sh -DTOLVEK_SANITIZE=ON -DTOLVEK_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_init_order=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_x ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

# --- Fuzzers: a short run of every libFuzzer target (fuzz/), built with clang in build-fuzz, apart
# from the normal build. FUZZ_SECONDS sets the time per target; a long run by hand is
# FUZZ_SECONDS=3600 bash fuzz/run.sh after this has built them once.
echo "== fuzzers (short run)"
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
FUZZ_SECONDS=${FUZZ_SECONDS:-45} bash fuzz/run.sh
