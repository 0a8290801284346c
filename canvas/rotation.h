// Turning a picture about a point, as the library's wxImage::Rotate does with interpolation, on
// all processor cores.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

// The same picture as image.Rotate(angle, centre, true, nullptr): the same size, the same
// weighting of the four neighbours of each source position (by their inverse squared distance),
// the mask colour (or black, or transparent alpha) where the turned picture leaves a corner
// uncovered, and the mask colour carried over. Rows are split over threads; a picture of a few
// thousand pixels is done on the calling thread alone. angle in radians, counter-clockwise as the
// library counts it.
wxImage RotateImage(const wxImage& image, double angle, const wxPoint& centre);
