// The two-point calibration arithmetic, free of any window.
#pragma once

#include <vector>

#include <wx/gdicmn.h>

// The one-axis linear map through (s0, r0) and (s1, r1); 0 when s0 equals s1 exactly.
double Interpolate(double v, double s0, double s1, double r0, double r1);
