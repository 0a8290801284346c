// The two-point calibration arithmetic, free of any window.
#pragma once

#include <vector>

#include <wx/gdicmn.h>

// The one-axis linear map through (s0, r0) and (s1, r1); 0 when s0 equals s1 exactly.
double Interpolate(double v, double s0, double s1, double r0, double r1);

// Converts the image position (x, y) into real chart coordinates through the first two points
// of screen and real (image pixels and the real coordinates they stand for). Each axis is
// linear, or logarithmic when its flag is set: the real value then moves geometrically between
// the two calibration values. Positions outside the two points extrapolate.
// With fewer than two calibration points (a new calibration waiting for its picks) there is
// nothing to convert with, and both coordinates are NaN, which no real chart value can be.
wxRealPoint ScreenToReal(double x, double y, const std::vector<wxRealPoint>& screen,
                         const std::vector<wxRealPoint>& real, bool xLog, bool yLog);
