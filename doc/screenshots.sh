#!/usr/bin/env bash
# Takes the user guide's screenshots of the real program under Xvfb and writes them into
# doc/images/. Run it after building (default build folder: build/):
#     bash doc/screenshots.sh [build-folder]
# It drives the program with xdotool the way a user would, following the guide's first
# walk-through: the main window, the about box, importing the sample chart, the calibration
# guide, calibrating, adding a package, picking, selecting a point, the Digitizer menu; then the
# logarithmic sample chart; then an axis calibration of the turned scan of examples/ with the
# axes grid over it; last, the page dialog of a PDF import. Before all that, automatic
# extraction on the sample line chart, before and after Add to Package. There is no window manager under Xvfb, so the pictures have no title
# bars, and menus, buttons and dialog buttons are clicked at measured positions rather than
# reached with keys (keys go to whichever control has the focus; the data table keeps them all).
# A step whose window does not appear is reported and skipped; the pictures it would have
# replaced stay as they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out="$root/doc/images"

if [ -z "${TOLVEK_SCREENSHOTS_INNER:-}" ]; then
  # Automatic extraction before and after Add to Package, taken by a tool of its own that drives
  # the window from inside (examples/make_extraction_shots.cpp), on a screen wide enough for the
  # chart between the side panel and the extraction panel.
  if [ -x "$build/examples/tolvek-extraction-shots" ]; then
    xvfb-run -a -s "-screen 0 1920x1200x24" "$build/examples/tolvek-extraction-shots" \
      "$root/examples/line-chart.png" "$out/extract-before.png" "$out/extract-after.png" ||
      echo "screenshots: the extraction pictures were not taken"
  fi
  export TOLVEK_SCREENSHOTS_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" "$build"
fi

for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (packages xdotool, imagemagick)"; exit 1; }
done

cd "$build"
./tolvek-digitizer 2>/dev/null &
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

# shot ID FILE [CROP]: the window's picture once it has settled; CROP (WxH+X+Y, in the window's
# pixels) keeps only that part.
shot() {
  sleep 1
  import -window "$1" "$out/$2"
  if [ -n "${3:-}" ]; then convert "$out/$2" -crop "$3" +repage "$out/$2"; fi
  echo "screenshots: $2"
}

skip() { echo "screenshots: skipped $1 (its window did not appear)"; }

# click_in ID X Y: a left click at a position inside window ID. The pointer first rests there,
# so that the canvas has seen the move that the release is taken at.
click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --sync $((X + $2)) $((Y + $3))
  sleep 0.15
  xdotool click 1
  sleep 0.3
}
click() { click_in "$main" "$@"; }

# Positions in the main window (measured on Debian 12's default GTK theme). The canvas's top
# left corner, the picture's pixel (0, 0) at zoom 1:
canvas_x=405 canvas_y=96
# pick IMAGE_X IMAGE_Y: a click on the canvas at a pixel of the picture (zoom 1, not scrolled).
pick() { click $((canvas_x + $1)) $((canvas_y + $2)); }
# menu X ITEM_Y: opens the menu whose title is at X on the menu bar and clicks the item at ITEM_Y.
menu() {
  click "$1" 12
  sleep 0.3
  click $(($1 + 60)) "$2"
}
view_menu=103 digitizer_menu=165 help_menu=222
import_item=37 calibration_item=62 axis_calibration_item=87 package_item=113 about_item=62 axes_grid_item=37
# Cells of the calibration table (Real X, Real Y columns; rows 1 and 2) and of the data table.
real_x=247 real_y=322 calib_row1=303 calib_row2=328
data_row1=603 data_row_height=25

# Pick Mode lies beside the canvas at the window's right edge.
pick_mode() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  click $((WIDTH - 57)) 200
}

# type_cell X Y TEXT: a value typed into a table cell, ended with Enter.
type_cell() {
  click "$1" "$2"
  xdotool type "$3"
  xdotool key Return
  sleep 0.3
}

# import_picture FILE: Digitizer > Import Image, the path typed into the file chooser.
import_picture() {
  local chooser
  menu $digitizer_menu $import_item
  chooser=$(wait_window "Open Image File") || return 1
  xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  xdotool key ctrl+l
  xdotool type --delay 40 "$1" # faster typing races the chooser's completion
  xdotool key Return
  sleep 1.5
}

# calibrate X1 Y1 X2 Y2 [GUIDE-SHOT]: Digitizer > New Calibration, OK in the guide, two picks at
# picture pixels; the "VALID" message is closed (and shot as calibration-valid.png when a
# guide shot is asked for too). Fails when the guide does not appear.
calibrate() {
  local guide valid
  menu $digitizer_menu $calibration_item
  guide=$(wait_new_window "$main") || return 1
  if [ -n "${5:-}" ]; then shot "$guide" "$5"; fi
  click_in "$guide" 293 449 # OK, right of Cancel
  sleep 0.5
  pick "$1" "$2"
  pick "$3" "$4"
  if valid=$(wait_window "TolvekDigitizer"); then
    if [ -n "${5:-}" ]; then shot "$valid" calibration-valid.png; fi
    xdotool windowfocus --sync "$valid" 2>/dev/null || true
    xdotool key Return
    sleep 0.5
  else
    skip calibration-valid.png
  fi
}

# add_package NAME [SHOT]: Digitizer > Add Package with NAME typed over the proposal.
add_package() {
  local dialog
  menu $digitizer_menu $package_item
  dialog=$(wait_window "Create New Data Package") || return 1
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key ctrl+a
  xdotool type "$1"
  if [ -n "${2:-}" ]; then shot "$dialog" "$2"; fi
  click_in "$dialog" 355 84 # OK, right of Cancel
  sleep 0.5
}

main=$(wait_window "Tolvek Digitizer") || { echo "screenshots: the main window did not appear"; exit 1; }
xdotool windowsize --sync "$main" 1043 756 2>/dev/null || true
shot "$main" main-window.png

# About box, closed again (Return would follow the web link, which has the focus).
menu $help_menu $about_item
if about=$(wait_window "About Me..."); then
  shot "$about" about-box.png
  xdotool windowfocus --sync "$about" 2>/dev/null || true
  xdotool key Escape
  sleep 0.5
else
  skip about-box.png
fi

# Wide enough for the whole sample chart (640 pixels) beside the side panel.
xdotool windowsize --sync "$main" 1180 800 2>/dev/null || true
sleep 0.5

if import_picture "$root/doc/images/sample-chart.png"; then
  shot "$main" chart-imported.png 1180x520+0+0
else
  skip chart-imported.png
fi

# The sample chart's points (0 min, 20 °C) and (60 min, 100 °C) lie at its pixels (80, 360) and
# (608, 60).
if calibrate 80 360 608 60 calibration-dialog.png; then
  type_cell $real_x $calib_row1 0
  type_cell $real_y $calib_row1 20
  type_cell $real_x $calib_row2 60
  type_cell $real_y $calib_row2 100
  # The table and the marks, not the empty package group below.
  shot "$main" calibrated.png 1180x520+0+0
else
  skip calibration-dialog.png
fi

# A package named Tea; then picking along the curve every 5 minutes: the curve's pixels,
# T = 22 + 68 exp(-t/18) degrees, 8.8 pixels a minute and 3.75 pixels a degree.
if add_package Tea new-package.png; then
  pick_mode
  for p in "80 98" "124 159" "168 206" "212 242" "256 269" "300 289" "344 304" "388 316" "432 325" \
           "476 332" "520 337" "564 341" "608 343"; do
    pick $p
  done
  shot "$main" picking.png # with Pick Mode still pressed
  pick_mode
  # The third row selected: its point is marked on the canvas.
  click 97 $((data_row1 + 2 * data_row_height))
  shot "$main" point-selected.png
else
  skip new-package.png
fi

# The Digitizer menu with Export Data under the pointer, closed again.
click $digitizer_menu 12
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $((X + 215)) $((Y + 163))
sleep 0.5
import -window root -crop 320x185+"$X"+"$Y" "$out/digitizer-menu.png"
echo "screenshots: digitizer-menu.png"
xdotool key Escape
sleep 0.3

# The logarithmic sample: the new picture keeps the calibration, so calibrate again on
# (0 hours, count 1) at pixel (80, 330) and (10 hours, count 10000) at (530, 50), then make Y
# logarithmic (the second item of its choice, which opens with the current item under the
# pointer) and pick the culture's counts at 0, 2, 4, 6, 8 and 10 hours.
if import_picture "$root/doc/images/log-chart.png" && calibrate 80 330 530 50; then
  type_cell $real_x $calib_row1 0
  type_cell $real_y $calib_row1 1
  type_cell $real_x $calib_row2 10
  type_cell $real_y $calib_row2 10000
  click 355 174
  sleep 0.5
  click 365 205
  sleep 0.5
  if add_package Culture; then
    pick_mode
    for p in "80 297" "170 262" "260 226" "350 191" "440 156" "530 121"; do
      pick $p
    done
    shot "$main" log-calibrated.png
    pick_mode
  fi
else
  skip log-calibrated.png
fi

# The scan of examples/, turned by 3 degrees: Digitizer > Axis Calibration with four points,
# X1 = 2 V and X2 = 10 V on the voltage axis at the scan's pixels (215, 521) and (654, 544),
# Y1 = 50 mA and Y2 = 250 mA on the current axis at (110, 425) and (129, 66); the values typed
# into the table (its Value cells lie at these screen positions while the dialog is centred on
# the window), then View > Axes Grid. A fresh start of the program, so that nothing of the
# sessions before (the logarithmic axis, their packages) shows.
kill $pid 2>/dev/null || true
sleep 0.5
./tolvek-digitizer 2>/dev/null &
pid=$!
main=$(wait_window "Tolvek Digitizer") || { echo "screenshots: the main window did not appear again"; exit 1; }
xdotool windowsize --sync "$main" 1280 900 2>/dev/null || true
sleep 0.5
if import_picture "$root/examples/rotated-scan.jpg"; then
  menu $digitizer_menu $axis_calibration_item
  if guide=$(wait_window "Axis Calibration"); then
    shot "$guide" axis-calibration-guide.png
    xdotool windowfocus --sync "$guide" 2>/dev/null || true
    xdotool key Return # OK has the focus; four points are the first choice
    sleep 0.5
    pick 215 521
    pick 654 544
    pick 110 425
    pick 129 66
    if values=$(wait_window "Axis Calibration Values"); then
      for cell in "470 2" "495 10" "520 50" "545 250"; do
        set -- $cell
        xdotool mousemove --sync 883 "$1"
        sleep 0.15
        xdotool click 1
        sleep 0.3
        xdotool type "$2"
        xdotool key Return
        sleep 0.3
      done
      shot "$values" axis-calibration-values.png
      xdotool mousemove --sync 829 585 # OK
      sleep 0.15
      xdotool click 1
      sleep 0.5
      menu $view_menu $axes_grid_item
      shot "$main" axes-grid.png 1165x750+0+0
    else
      skip axes-grid.png
    fi
  else
    skip axis-calibration-guide.png
  fi
else
  skip axes-grid.png
fi

# Leave without saving.
kill $pid 2>/dev/null || true
sleep 0.5

# The page dialog of a PDF import: the two sample charts as the pages of one PDF, named on the
# command line of a program started afresh.
pdf=$(mktemp --suffix=.pdf)
rsvg-convert -f pdf -o "$pdf" "$root/doc/images/sample-chart.svg" "$root/doc/images/log-chart.svg"
./tolvek-digitizer "$pdf" 2>/dev/null &
pid=$!
if page=$(wait_window "Import PDF Page"); then
  shot "$page" pdf-page.png
else
  skip pdf-page.png
fi
kill $pid 2>/dev/null || true
rm -f "$pdf"
sleep 0.5
