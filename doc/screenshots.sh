#!/usr/bin/env bash
# Takes the user guide's screenshots of the real program under Xvfb and writes them into
# doc/images/. Run it after building (default build folder: build/):
#     bash doc/screenshots.sh [build-folder]
# It drives the program with xdotool the way a user would: the main window, the about box,
# importing the sample chart, the calibration guide, calibrating, adding a package and picking.
# A step whose window does not appear is reported and skipped; the pictures it would have
# replaced stay as they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out="$root/doc/images"

if [ -z "${TOLVEK_SCREENSHOTS_INNER:-}" ]; then
  export TOLVEK_SCREENSHOTS_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" "$build"
fi

for tool in xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (packages xdotool, imagemagick)"; exit 1; }
done

cd "$build"
./tolvek-digitizer &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

# wait_window TITLE: prints the id of the visible window with exactly that title (10 s at most).
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# wait_new_window KNOWN...: the id of a visible window of the program that is none of KNOWN,
# for dialogs without a title (5 s at most).
wait_new_window() {
  local id
  for _ in $(seq 50); do
    for id in $(xdotool search --all --onlyvisible --pid "$pid" --name '.*' 2>/dev/null || true); do
      case " $* " in *" $id "*) continue ;; esac
      # GTK's own helper windows are 1 x 1.
      eval "$(xdotool getwindowgeometry --shell "$id")"
      if [ "$WIDTH" -gt 10 ]; then echo "$id"; return 0; fi
    done
    sleep 0.1
  done
  return 1
}

# shot ID FILE: the window's picture, once it has settled.
shot() {
  sleep 1
  import -window "$1" "$out/$2"
  echo "screenshots: $2"
}

skip() { echo "screenshots: skipped $1 (its window did not appear)"; }

# answer ID KEY...: keys into a dialog (there is no window manager to give it the focus).
answer() {
  local id=$1; shift
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key --delay 120 "$@"
  sleep 0.5
}

keys() { xdotool windowfocus --sync "$main" 2>/dev/null || true; xdotool key --delay 120 "$@"; }

# click X Y: a left click at a position inside the main window.
click() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1
}

main=$(wait_window "Tolvek Digitizer") || { echo "screenshots: the main window did not appear"; exit 1; }
xdotool windowsize --sync "$main" 1043 756 2>/dev/null || true
shot "$main" main-window.png

# About box (F1), closed again.
keys F1
if about=$(wait_window "About Me..."); then
  shot "$about" about-box.png
  answer "$about" Escape # Return would follow the web link, which has the focus
else
  skip about-box.png
fi
sleep 0.5

# Import the sample chart: Digitizer > Import Image, the path typed into the file chooser.
keys alt+d Return
if chooser=$(wait_window "Open Image File"); then
  answer "$chooser" ctrl+l
  xdotool type --delay 20 "$root/doc/images/sample-chart.png"
  xdotool key Return
  sleep 1.5
  shot "$main" chart-imported.png
else
  skip chart-imported.png
fi

# The calibration guide: Digitizer > New Calibration; its title is empty.
keys alt+d Down Return
if guide=$(wait_new_window "$main"); then
  shot "$guide" calibration-guide.png
  answer "$guide" Return
  # The sample chart's points (0 min, 20 °C) and (60 min, 100 °C) lie at image pixels (80, 360)
  # and (608, 60); the canvas starts at (405, 96) inside the main window.
  click $((405 + 80)) $((96 + 360))
  sleep 0.5
  click $((405 + 608)) $((96 + 60))
  if valid=$(wait_new_window "$main"); then
    shot "$valid" calibration-valid.png
    answer "$valid" Return
  fi
  # Real values into the calibration grid (Real X and Real Y of rows 1 and 2).
  for cell in "247 303 0" "322 303 20" "247 328 60" "322 328 100"; do
    set -- $cell
    click "$1" "$2"; xdotool type "$3"; xdotool key Return
  done
  sleep 0.5
  shot "$main" calibrated.png
else
  skip calibration-guide.png
fi

# A package: Digitizer > Add Package, its proposed name accepted; then picking along the curve.
keys alt+d Down Down Return
if newgroup=$(wait_window "Create New Data Package"); then
  shot "$newgroup" new-package.png
  answer "$newgroup" Return
  click 986 200 # Pick Mode
  for p in "80 97" "146 184" "212 242" "300 289" "388 316" "498 334" "608 343"; do
    set -- $p
    click $((405 + $1)) $((96 + $2))
    sleep 0.3
  done
  click 986 200
  shot "$main" picking.png
else
  skip new-package.png
fi

# Leave without saving.
keys alt+F4
if ask=$(wait_new_window "$main"); then answer "$ask" alt+n; fi
sleep 0.5
