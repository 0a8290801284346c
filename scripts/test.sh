#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test. The GUI tests need an X server: without a
# display they run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Every build here treats a warning about the program's own code as an error.
bash scripts/build.sh -DTOLVEK_WERROR=ON

run_x() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1600x1200x24" "$@"; fi
}

echo "== format (.clang-format, every C++ file git tracks)"
# A file laid out otherwise fails here with the lines clang-format would change: run
# clang-format -i on it (or git clang-format on a change).
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== unit and GUI tests"
run_x ctest --test-dir build --output-on-failure -j"$(nproc)"

# --- Sanitizers: the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
# its own folder. Any report fails the test that caused it (ASan exits non-zero, UBSan aborts).
# Leaks inside GTK and the libraries under it are suppressed (tests/lsan.supp); the program's
# own are not.
echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
# -O1 -g1 halves the build time of -O2 -g and keeps file and line in every report.
BUILD_DIR=build-asan bash scripts/build.sh -DTOLVEK_WERROR=ON -DTOLVEK_SANITIZE=ON -DTOLVEK_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_init_order=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_x ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

# --- Fuzzers: every libFuzzer target (fuzz/), built with clang in build-fuzz, apart from the
# normal build, replayed: each committed seed once, then a fixed number of inputs from a fixed
# seed, with no time limit, so that one commit gets one verdict (fuzz/run.sh). Open-ended
# exploration is a developer's, outside this command: FUZZ_SECONDS=3600 bash fuzz/run.sh.
echo "== fuzzers (replay of the seeds and a fixed exploration)"
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEK_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
FUZZ_SEED=${FUZZ_SEED:-1} FUZZ_RUNS=${FUZZ_RUNS:-100000} bash fuzz/run.sh

# ---------------------------------------------------------------------------------------------
# Packaging: desktop entry and AppStream metadata validate; a staged cmake --install puts every
# file where it belongs; as root (CI) the .deb is built, installed with apt, started from its
# desktop entry under Xvfb, and removed again.
# ---------------------------------------------------------------------------------------------
echo "== packaging"
(
  set -euo pipefail
  build=$(cd build && pwd)
  desktop_id=org.tolvek.digitizer

  desktop-file-validate "packaging/$desktop_id.desktop"
  appstreamcli validate --no-net "packaging/$desktop_id.metainfo.xml"

  # Every installed file the program or the desktop needs, relative to the prefix.
  expected=(
    bin/tolvek-digitizer
    bin/tolvek-batch
    share/man/man1/tolvek-batch.1
    "share/applications/$desktop_id.desktop"
    "share/metainfo/$desktop_id.metainfo.xml"
    "share/mime/packages/$desktop_id.xml"
    share/icons/hicolor/48x48/apps/tolvek-digitizer.png
  )
  for f in resources/tolvek-digitizer-256.png resources/tolvek-digitizer.svg; do
    [ -f "$f" ] || continue
    case $f in
      *.svg) expected+=(share/icons/hicolor/scalable/apps/tolvek-digitizer.svg) ;;
      *) expected+=(share/icons/hicolor/256x256/apps/tolvek-digitizer.png) ;;
    esac
  done
  if [ -f "$build/doc/tolvekdigitizer.chm" ]; then
    expected+=(share/tolvek-digitizer/doc/tolvekdigitizer.chm)
  fi
  if ls examples/*.tdp >/dev/null 2>&1; then
    expected+=(share/tolvek-digitizer/examples/"$(basename "$(ls examples/*.tdp | head -n1)")")
  fi

  check_layout() { # <prefix>
    local missing=0
    for f in "${expected[@]}"; do
      if [ ! -f "$1/$f" ]; then echo "packaging: missing $1/$f"; missing=1; fi
    done
    return $missing
  }

  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  cmake --install "$build" --prefix "$stage" >/dev/null
  check_layout "$stage"
  echo "packaging: staged install complete (${#expected[@]} files checked)"

  # The project type is well formed for shared-mime-info and takes *.tdp; the desktop entry
  # opens it.
  XDG_DATA_DIRS="$stage/share:${XDG_DATA_DIRS:-/usr/share}" update-mime-database "$stage/share/mime"
  grep -q "application/x-tolvek-project:\*\.tdp" "$stage/share/mime/globs" ||
    { echo "packaging: the MIME database does not map *.tdp to the project type"; exit 1; }
  grep -q "^MimeType=.*application/x-tolvek-project;" "$stage/share/applications/$desktop_id.desktop" ||
    { echo "packaging: the desktop entry does not open projects"; exit 1; }

  if [ "$(id -u)" -ne 0 ]; then
    echo "packaging: not root, skipping the .deb install test"
    exit 0
  fi
  if dpkg-query -W -f='${Status}' tolvek-digitizer 2>/dev/null | grep -q "install ok installed"; then
    echo "packaging: tolvek-digitizer is installed on this machine already, skipping the .deb install test"
    exit 0
  fi

  (cd "$build" && rm -f tolvek-digitizer_*.deb && cpack -G DEB >/dev/null)
  deb=$(ls "$build"/tolvek-digitizer_*.deb)
  echo "packaging: built $(basename "$deb")"
  dpkg-deb -f "$deb" Depends | grep -q libwxgtk3.2 || { echo "packaging: Depends lacks the wx GTK runtime"; exit 1; }
  dpkg-deb -f "$deb" Recommends | grep -qw xchm || { echo "packaging: Recommends lacks xchm"; exit 1; }

  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "$deb" >/dev/null
  trap 'apt-get remove -y -qq tolvek-digitizer >/dev/null || true; rm -rf "$stage"' EXIT
  check_layout /usr
  if ldd /usr/bin/tolvek-digitizer | grep -q "not found"; then
    echo "packaging: unresolved libraries"; ldd /usr/bin/tolvek-digitizer; exit 1
  fi
  # The command line runs without a display.
  env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tolvek-batch --help >/dev/null ||
    { echo "packaging: tolvek-batch does not run without a display"; exit 1; }

  # Start the program the way a desktop does, from the entry's Exec line, and see it stay up.
  exec_cmd=$(sed -n 's/^Exec=//p' "/usr/share/applications/$desktop_id.desktop" | sed 's/ *%[fFuU]//g')
  command -v "$exec_cmd" >/dev/null || { echo "packaging: Exec=$exec_cmd is not on PATH"; exit 1; }
  # It runs from / so that only the installed files can serve it.
  log="$stage/run.log"
  launch='cd / && "$0" 2>"$1" & pid=$!; sleep 3; if kill -0 $pid 2>/dev/null; then kill $pid; { wait $pid; } 2>/dev/null || true; echo up; fi'
  if [ -n "${DISPLAY:-}" ]; then
    started=$(sh -c "$launch" "$exec_cmd" "$log")
  else
    started=$(xvfb-run -a sh -c "$launch" "$exec_cmd" "$log")
  fi
  [ "$started" = up ] || { echo "packaging: the installed program did not start"; cat "$log"; exit 1; }

  # Help > How To in the installed program, started away from any doc/ folder, must hand the
  # installed help file to the viewer. A stand-in viewer first on the PATH records what it got.
  if [ -f "$build/doc/tolvekdigitizer.chm" ] && command -v xdotool >/dev/null; then
    mkdir -p "$stage/fakebin"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s"\n' "$stage/viewer.log" > "$stage/fakebin/xchm"
    chmod +x "$stage/fakebin/xchm"
    howto='cd / && PATH="$1:$PATH" "$0" 2>/dev/null & pid=$!
      for i in $(seq 50); do win=$(xdotool search --name "^Tolvek Digitizer\$" 2>/dev/null | head -n1); [ -n "$win" ] && break; sleep 0.2; done
      if [ -n "$win" ]; then
        xdotool windowfocus --sync "$win"; sleep 0.5; xdotool key alt+h; sleep 0.5; xdotool key Return
        for i in $(seq 25); do [ -s "$2" ] && break; sleep 0.2; done
      fi
      kill $pid; { wait $pid; } 2>/dev/null || true'
    if [ -n "${DISPLAY:-}" ]; then
      sh -c "$howto" "$exec_cmd" "$stage/fakebin" "$stage/viewer.log"
    else
      xvfb-run -a sh -c "$howto" "$exec_cmd" "$stage/fakebin" "$stage/viewer.log"
    fi
    want=/usr/share/tolvek-digitizer/doc/tolvekdigitizer.chm
    if [ "$(cat "$stage/viewer.log" 2>/dev/null)" != "$want" ]; then
      echo "packaging: How To did not open $want (viewer got: $(cat "$stage/viewer.log" 2>/dev/null))"; exit 1
    fi
    echo "packaging: How To opens the installed help"
  else
    echo "packaging: no help file built or no xdotool, skipping the How To check"
  fi
  echo "packaging: installed, started from its desktop entry, removed again"
)
