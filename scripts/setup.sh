#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Tolvek Digitizer need.
# Packages already present are skipped; sudo is used when not running as root.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config libwxgtk3.2-dev libcairo2-dev libgdk-pixbuf-2.0-dev libpng-dev libgtk-3-dev
  # pictures in: WebP decoding, PDF pages rendered
  libwebp-dev libpoppler-cpp-dev
  # the tests' multi-page TIFF files
  libtiff-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth unzip python3 python3-pil imagemagick
  # the felt benchmark (bench/felt): X input and damage, the codec floors (the peers it runs
  # beside, Engauge and g3data, are installed by bench/felt/run.sh itself)
  libx11-dev libxtst-dev libxdamage-dev libxext-dev zlib1g-dev
  # the user guide's screenshots (doc/screenshots.sh drives the program under Xvfb)
  xdotool
  # a decimal-comma locale (de_DE) for the tests that read numbers whatever the locale
  locales-all
  # help file: compiler and the Linux viewer started by How To
  fp-utils xchm
  # pictures: rendering the SVG sources under resources/ and doc/
  librsvg2-bin
  # fuzzers and sanitizers; the layout check
  clang libclang-rt-dev clang-format
  # packaging
  dpkg-dev file desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: installing needs root: run this as root, or install sudo (missing: ${missing[*]})" >&2
    exit 1
  fi
  SUDO="sudo"
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
