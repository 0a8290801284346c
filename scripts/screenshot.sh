#!/usr/bin/env bash
# Takes the README's picture of a digitizing session, doc/images/session.png: the program's own
# main window digitizing examples/line-chart.png (calibrated, a package picked, its points in the
# data grid), drawn by the real code under Xvfb (or on $DISPLAY when there is one).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target tolvek-example-project

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmd=("$BUILD_DIR/examples/tolvek-example-project" examples/line-chart.png "$scratch/session.tdp"
     doc/images/session.png)
if [ -n "${DISPLAY:-}" ]; then "${cmd[@]}"; else xvfb-run -a -s "-screen 0 1600x1200x24" "${cmd[@]}"; fi
echo "screenshot: doc/images/session.png"
