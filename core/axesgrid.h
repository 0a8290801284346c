// The lines of the axes grid: round values of the calibrated axes, found through the
// calibration and laid over the picture, so that they can be compared with the chart's own.
#pragma once

#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "core/calibration.h"

// Round values between lo and hi (in either order) of an axis of the given scale, about
// `target` of them: steps of 1, 2 or 5 times a power of ten on a linear axis; the decades and
// their 2 and 5 on a logarithmic one (the decades alone, or every few, over many decades);
// whole seconds, minutes, hours or days on a date axis. The step is given in *step (the
// ratio on a log axis is not one step; it is 0 there).
std::vector<double> RoundAxisValues(double lo, double hi, AxisScale scale, int target, double* step = nullptr);

// One line of the grid: all points of the picture at one X value (xLine) or one Y value,
// clipped to the picture, with the text shown at its end.
struct AxesGridLine {
    bool xLine = true;
    double value = 0;
    wxRealPoint from, to; // image pixels
    wxString label;
};

// The grid over a picture of width x height image pixels. Nothing when the calibration does
// not convert.
std::vector<AxesGridLine> AxesGridLines(const Calibration& calibration, double width, double height);
