// Finding curves and markers by their colour, inside a region of the picture as the canvas shows
// it (after the Bitmap Angle, at zoom 1). No window: the panel, the tests and the benchmarks drive
// it alike. Positions are image positions: (i, j) is the middle of pixel (i, j), as everywhere.
//
// The stages, each usable on its own:
//   DistancePlane   the colour difference (CIELAB, CIE76 Delta E) of every pixel to the colour
//                   looked for; computed once per colour, read again at every slider move;
//   RegionMask      the pixels inside the region (polygons in, polygons left out);
//   MatchPlane      the pixels that match within the distance and lie in the region, with the
//                   horizontal and vertical grid lines and the frame of that colour taken out,
//                   and a weight per pixel for centroids (how much of the colour it holds);
//   TraceLine       a curve through the match plane, as a path of sub-pixel points;
//   FindMarkers     markers as connected parts of the match plane, at sub-pixel centres;
//   Resample        a traced path at the X positions asked for.
// Find runs them all for one request.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include "core/calibration.h"
#include "core/settings.h"

namespace extract {

// --- Colour ---

struct Lab {
    double L = 0, a = 0, b = 0;
};
// sRGB (D65) to CIELAB.
Lab ToLab(unsigned char r, unsigned char g, unsigned char b);
// CIE76: the distance in Lab.
double DeltaE(const Lab& p, const Lab& q);

enum class ColourMode : int {
    Colour = 0, // the difference to a given colour
    Dark = 1,   // dark pixels: the lightness L* itself (black is 0, white 100)
};

// The largest difference a plane holds; beyond it a pixel reads as this.
constexpr double kMaxDistance = 127.0;

// One byte per pixel of the whole picture: the colour difference to the colour looked for, in
// steps of 0.5 (so 0 to 254 stand for 0 to 127), 255 where it is larger. The picture's mask
// colour reads as white, the colour the canvas shows there.
class DistancePlane
{
public:
    DistancePlane() = default;
    // All cores.
    static DistancePlane Compute(const wxImage& picture, ColourMode mode, const wxColour& colour);

    bool IsOk() const { return m_width > 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    ColourMode Mode() const { return m_mode; }
    const wxColour& Colour() const { return m_colour; }
    const uint8_t* Row(int y) const { return m_values.data() + static_cast<size_t>(y) * m_width; }
    // Whether pixel (x, y) lies within distance (Delta E) of the colour.
    bool Matches(int x, int y, double distance) const { return Row(y)[x] <= Threshold(distance); }
    // The largest byte value that lies within distance.
    static uint8_t Threshold(double distance);

private:
    int m_width = 0;
    int m_height = 0;
    ColourMode m_mode = ColourMode::Colour;
    wxColour m_colour;
    std::vector<uint8_t> m_values;
};

// --- Region ---

using Polygon = std::vector<wxRealPoint>;

// A box drawn on the canvas from one corner to the other, as a polygon.
Polygon Box(const wxRealPoint& from, const wxRealPoint& to);

// Where to look: inside any of include (the whole picture when it is empty), and inside none of
// exclude.
struct Region {
    std::vector<Polygon> include;
    std::vector<Polygon> exclude;
};

// The calibrated plot area: the rectangle of real values between the smallest and the largest of
// the calibration's values on each axis, as the polygon it makes on the picture (a parallelogram
// on an axis calibration). Empty when the calibration converts nothing, was never set (the
// default points), or the polygon has no area.
Polygon PlotArea(const CalibrationSettings& settings);

// The pixels whose middles lie inside region, over a picture of the given size.
class RegionMask
{
public:
    RegionMask() = default;
    RegionMask(const Region& region, const wxSize& picture);

    // The smallest rectangle holding every pixel inside; empty when none is.
    const wxRect& Bounds() const { return m_bounds; }
    long Count() const { return m_count; }
    bool Contains(int x, int y) const
    {
        return m_bounds.Contains(x, y) &&
               m_inside[static_cast<size_t>(y - m_bounds.y) * m_bounds.width + (x - m_bounds.x)] != 0;
    }
    // Row y of the pixels inside (1) or not (0), from column Bounds().x on; y within Bounds().
    const uint8_t* Row(int y) const { return m_inside.data() + static_cast<size_t>(y - m_bounds.y) * m_bounds.width; }

private:
    wxRect m_bounds;
    long m_count = 0;
    std::vector<uint8_t> m_inside; // over m_bounds, row by row
};

// Whether an image position lies inside region (the rule RegionMask applies to pixel middles).
bool InRegion(const Region& region, const wxRealPoint& point);

// --- Matching ---

// The pixels to work on, over the region's bounds.
struct MatchPlane {
    wxRect bounds;
    // 1 where the pixel lies in the region, within the distance, and on no grid line or frame
    // line of the colour; 0 elsewhere. Row by row over bounds.
    std::vector<uint8_t> match;
    // 0 to 255 for every pixel of bounds: how much of the colour looked for the pixel holds over
    // the paper (255 for the colour itself, 0 for the paper or another colour), the weight of
    // centroids across anti-aliased edges.
    std::vector<uint8_t> weight;
    long regionPixels = 0;  // pixels inside the region
    long matchedPixels = 0; // of them matching the colour, before the grid lines were taken out

    bool IsMatch(int x, int y) const
    {
        return bounds.Contains(x, y) && match[static_cast<size_t>(y - bounds.y) * bounds.width + (x - bounds.x)] != 0;
    }
    int Weight(int x, int y) const
    {
        return bounds.Contains(x, y) ? weight[static_cast<size_t>(y - bounds.y) * bounds.width + (x - bounds.x)] : 0;
    }
};

// The directions the grid lines and the frame run in, on the picture: along the X axis and along
// the Y axis (unit vectors). Image rows and columns by default; an axis calibration of a turned
// scan gives its axes' directions.
struct GridDirections {
    wxRealPoint alongX{1, 0};
    wxRealPoint alongY{0, 1};
};
GridDirections GridDirectionsOf(const CalibrationSettings& settings);

// The match plane of picture for distances (computed for the colour looked for) within distance,
// inside region, with long straight lines in the grid's directions across most of the region
// taken out. A straight line through curve (image position), when given, is the curve looked for
// and stays: a flat data line of the grid's colour. All cores.
MatchPlane Match(const wxImage& picture, const DistancePlane& distances, double distance, const RegionMask& region,
                 const GridDirections& grid, const wxRealPoint* curve = nullptr);

// --- Lines ---

// How a traced line is sampled.
struct Sampling {
    enum Kind : int {
        EveryPixels = 0, // one point every step image pixels along X
        RealStep = 1,    // at the multiples of step in real X units (log10 units on a log axis,
        // seconds on a date axis)
        AtValues = 2, // at the real X values given (those of another package)
    };
    Kind kind = EveryPixels;
    double step = 5.0;
    std::vector<double> values;
};

// A traced curve: sub-pixel points in path order, left to right, one per column where the curve
// runs across the columns, and along the column in path order where it runs down one (a vertical
// part).
using Path = std::vector<wxRealPoint>;

// Every trace of the match plane, longest first. Runs of matching pixels in each column have
// their weighted centroid across the line; runs are linked from column to column by continuity
// of position and slope (so that where two curves of one colour cross, each keeps its branch),
// across gaps of a dash or of a crossing curve of another colour; short isolated traces (tick
// marks, text, error-bar caps) are dropped. All cores where it pays.
std::vector<Path> TraceLines(const MatchPlane& plane);

// The trace the user means: the longest one passing within a few pixels of seed, or the longest
// of all when seed is null or none passes there. Empty when there are none.
Path ChooseTrace(const std::vector<Path>& traces, const wxRealPoint* seed);

// path at the positions sampling asks for, interpolated between its points and never past its
// ends. Vertical parts keep their points in path order. calibration converts image positions
// to real ones for RealStep and AtValues (with its X scale).
std::vector<wxRealPoint> Resample(const Path& path, const Sampling& sampling, const Calibration& calibration);

// --- Markers ---

struct MarkerSizes {
    double smallest = 4.0; // the side of the box around a marker, image pixels
    double largest = 12.0;
};

// The size of the marker under the pixel at (x, y), when a part of the match plane holds that
// pixel (the marker the user clicked to pick the colour): the side of its box, error bars and
// lines through it left out. 0 when none does.
double MarkerSizeAt(const MatchPlane& plane, const wxRealPoint& at);

// The markers of the match plane within the size range: connected parts with their weighted
// centroids, lines through them (error bars, a grid line of the same colour) left out, and a part
// of about twice the size or more split into the markers it holds. All cores where it pays.
std::vector<wxRealPoint> FindMarkers(const MatchPlane& plane, const MarkerSizes& sizes);

// --- Ordering ---

// Told how many of the total points are in order so far; returns false to stop.
using OrderProgress = std::function<bool(int done, int total)>;
// The order of points along a loop or a hysteresis curve: from the leftmost point (the topmost of
// those), each time to the nearest point not yet taken by dx * dx + dy * dy, of equally near ones
// the first in points. Points with a coordinate that is not finite follow, as they come. Returns
// the indices of points in that order, or nothing when progress said stop. n log n however the
// points crowd; progress is told every few thousand points.
std::vector<int> OrderAlongPath(const std::vector<wxRealPoint>& points, const OrderProgress& progress = nullptr);

// --- One request ---

struct Request {
    enum Kind : int { Line = 0, Markers = 1 };
    Kind kind = Line;
    double distance = 20.0; // Delta E
    Region region;
    // The colour-pick point: the line through it, the marker there for the size. Null point
    // when hasSeed is false.
    bool hasSeed = false;
    wxRealPoint seed;
    Sampling sampling;
    MarkerSizes sizes;
};

struct Outcome {
    enum Status : int {
        Found = 0,
        EmptyRegion = 1,  // the region holds no pixel of the picture
        NoMatch = 2,      // no pixel in the region matches the colour
        TooMuch = 3,      // more than a third of the region matches: the colour says nothing
        NothingFound = 4, // pixels match, but they make no line or no marker
    };
    Status status = Found;
    // What was looked for.
    Request::Kind kind = Request::Line;
    // Image positions: a line's points in path order (left to right), markers by real X, then
    // real Y (image X, then Y, where the calibration converts nothing).
    std::vector<wxRealPoint> points;
};

// The text the panel shows for an outcome ("Found 120 points.", or why nothing was found).
wxString Describe(const Outcome& outcome);

// Runs request on picture (as shown), whose colour differences distances holds.
Outcome Find(const wxImage& picture, const DistancePlane& distances, const Request& request,
             const CalibrationSettings& settings);
// The same with request.region already made into region (over the picture's size), for a caller
// that holds it anyway. Once *cancel is set (from any thread) it returns at the next step, with
// nothing found.
Outcome Find(const wxImage& picture, const DistancePlane& distances, const RegionMask& region, const Request& request,
             const CalibrationSettings& settings, const std::atomic<bool>* cancel = nullptr);

} // namespace extract
