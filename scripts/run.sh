#!/usr/bin/env bash
# Sets up the machine, builds, and starts Tolvek Digitizer. The program starts in the build
# folder, where How To finds the compiled help file doc/tolvekdigitizer.chm.
set -euo pipefail
cd "$(dirname "$0")/.."
# A window needs a display; without one GTK would only say it cannot open it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display to open the window on (DISPLAY is not set); start it under Xvfb with: xvfb-run -a -s \"-screen 0 1600x1200x24\" bash scripts/run.sh" >&2
  exit 1
fi
bash scripts/setup.sh
bash scripts/build.sh
cd build
exec ./tolvek-digitizer
