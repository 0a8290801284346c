#!/usr/bin/env bash
# Renders the user guide's sample charts from their SVG sources (needs rsvg-convert, package
# librsvg2-bin). The PNGs are committed: readers import them into the program while following
# the guide.
set -euo pipefail
cd "$(dirname "$0")"
for chart in sample-chart log-chart; do
  rsvg-convert --output "$chart.png" "$chart.svg"
done
