// Snapping a pick to the centre of the feature under the mouse: the intensity-weighted centroid
// of a marker, or of a line's cross-section, that stands out from the local background. No
// window: it reads pixels of the picture as shown (after the Bitmap Angle).
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

// Image positions name pixel centres: position (i, j) is the middle of pixel (i, j).
namespace snap {

// A feature counts when some pixel of it lies within this many image pixels of the mouse.
constexpr double kRadius = 6.0;
// The pixels a snap reads reach this far from the mouse (whole pixels), so that a marker of up
// to 16 pixels whose edge is within the radius is seen whole.
constexpr int kReach = 14;

struct Result {
    bool snapped = false; // false: nothing stands out, or two features are equally near
    wxRealPoint position; // where the pick goes: the feature's centre, or the mouse position
};

// The square of image pixels a snap at (x, y) reads; the caller hands over at least the pixels of
// it that lie inside the picture.
wxRect Window(double x, double y);

// The feature nearest to (x, y) in piece, whose pixel (0, 0) is image pixel origin. Pixels outside
// piece count as missing (the picture's border). The mask colour, when piece has one, reads as
// white, the colour the canvas shows there.
Result ToFeature(const wxImage& piece, const wxPoint& origin, double x, double y);

// The same on a whole picture.
inline Result ToFeature(const wxImage& picture, double x, double y)
{
    return ToFeature(picture, wxPoint(0, 0), x, y);
}

} // namespace snap
