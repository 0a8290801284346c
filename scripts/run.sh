#!/usr/bin/env bash
# Sets up the machine, builds, and starts Tolvek Digitizer. The program starts in the build
# folder, where How To finds the compiled help file doc/tolvekdigitizer.chm.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build
exec ./tolvek-digitizer
