#!/usr/bin/env bash
# The felt benchmark: the real program under an Xvfb of its own, driven through the X server.
#     bash bench/felt/run.sh [build-folder] [harness options...]
# e.g. bash bench/felt/run.sh build --sizes 1,6 --no-peers
# Makes the pictures and projects once (kept in BUILD/bench/felt/inputs), starts
# `Xvfb :N -screen 0 1600x1200x24` on a free display, runs tolvek-felt-bench against
# BUILD/tolvek-digitizer (and Engauge and g3data where installed), prints the table and stops
# everything it started. The whole run is bounded (TOLVEK_FELT_TIMEOUT seconds, 540 by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build=$(cd "$1" && pwd); shift; fi
felt="$build/bench/felt"
for f in "$build/tolvek-digitizer" "$felt/tolvek-felt-bench" "$felt/tolvek-felt-inputs"; do
  [ -x "$f" ] || { echo "felt: $f is missing; build first (cmake --build $build)"; exit 1; }
done
command -v Xvfb >/dev/null || { echo "felt: Xvfb is missing (package xvfb)"; exit 1; }

# The peers it runs beside, from Debian, unless --no-peers is given; a failed install only
# leaves their columns empty.
case " $* " in
  *" --no-peers "*) ;;
  *)
    peers=()
    dpkg-query -W -f='${Status}' engauge-digitizer 2>/dev/null | grep -q "install ok installed" || peers+=(engauge-digitizer)
    dpkg-query -W -f='${Status}' g3data 2>/dev/null | grep -q "install ok installed" || peers+=(g3data)
    if [ ${#peers[@]} -gt 0 ]; then
      SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
      echo "felt: installing the peers: ${peers[*]}"
      DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${peers[@]}" >/dev/null 2>&1 ||
        echo "felt: the peers could not be installed; their columns stay empty"
    fi
    ;;
esac

# Pictures of about 1, 6, 24 and 50 megapixels; 1 MP is square so that its view can scroll.
inputs="$felt/inputs"
mkdir -p "$inputs"
make_inputs() { # MP WIDTH HEIGHT POINTS...
  local mp=$1 w=$2 h=$3; shift 3
  for n in "$@"; do
    local project="$inputs/project-${mp}mp-$n.tdp"
    if [ ! -s "$project" ] || [ ! -s "$inputs/picture-${mp}mp.png" ]; then
      echo "felt: making $project"
      timeout 300 "$felt/tolvek-felt-inputs" "$w" "$h" "$n" "$inputs/picture-${mp}mp.png" "$project"
    fi
  done
}
make_inputs 1 1000 1000 1000
make_inputs 6 3000 2000 1000
make_inputs 24 6000 4000 1000 100000
case " $* " in *" --sizes "*50*) make_inputs 50 8660 5774 1000 100000 ;; esac

work=$(mktemp -d /tmp/tolvek-felt.XXXXXX)
display=""
for n in $(seq 70 99); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "felt: no free display number"; exit 1; }
Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# The program keeps its settings in a home of its own, so that no earlier run changes this one.
mkdir -p "$work/home"
cd "$work"
HOME="$work/home" DISPLAY=":$display" NO_AT_BRIDGE=1 \
  timeout --kill-after=10 "${TOLVEK_FELT_TIMEOUT:-540}" \
  "$felt/tolvek-felt-bench" --program "$build/tolvek-digitizer" --inputs "$inputs" --work "$work" "$@"
