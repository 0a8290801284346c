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
