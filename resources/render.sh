#!/usr/bin/env bash
# Renders the pictures carried inside the program, and the desktop icon, from their SVG sources.
# The PNGs are committed; run this after changing an SVG (needs rsvg-convert, package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
rsvg-convert --width 496 --height 277 --output bmp1.png bmp1.svg
rsvg-convert --width 48 --height 48 --output aaaa.png tolvek-digitizer.svg
rsvg-convert --width 256 --height 256 --output tolvek-digitizer-256.png tolvek-digitizer.svg
