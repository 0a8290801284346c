#!/usr/bin/env bash
# Makes everything in examples/ again: the sample charts with their true data (CSV), then the
# sample project, which the program's own code builds on the line chart.
# Uses the build folder build/ (or $BUILD_DIR); starts Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target tolvek-example-charts tolvek-example-project

run_x() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1600x1200x24" "$@"; fi
}

run_x "$BUILD_DIR/examples/tolvek-example-charts" examples
run_x "$BUILD_DIR/examples/tolvek-example-project" examples/line-chart.png examples/line-chart.tdp
ls -l examples/*.png examples/*.jpg examples/*.csv examples/*.tdp
