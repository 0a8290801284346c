// What the canvas shows of a project, by concern: the grid, the calibration marks, the packages
// and the selection, each drawn for a view (zoom and scroll) by functions that take the document.
// Two ways draw the same drawing:
// - through a graphics context in image pixels, scaled by the zoom (the plain paint, Draw, and
//   the paint of a scaled display);
// - with the canvas's own rasteriser into any rectangle of an RGB image, on any thread (the
//   window paint, and any other view of the document such as a magnifier).
#pragma once

#include <cstdint>
#include <vector>

#include <wx/colour.h>
#include <wx/geometry.h>
#include <wx/gdicmn.h>

#include "canvas/raster.h"
#include "core/calibration.h"
#include "document/document.h"

class wxGraphicsContext;
class Workers;

namespace scene {

// Grid lines lie at every multiple of this many image pixels.
constexpr int kGridSpacing = 100;
// Calibration mark: a circle of this radius and a cross of this half-length; the label starts
// this far right of the point.
constexpr double kCalibRadius = 10.0;
constexpr double kCalibCross = 12.0;
constexpr double kCalibLabelOffset = 15.0;
constexpr int kCalibFontPoints = 12;
// Package markers are circles of this diameter; selected points get a square of this side; the
// packages' lines and the squares are this wide. All in image pixels.
constexpr double kMarkerSize = 8.0;
constexpr double kSelectionSize = 14.0;
constexpr int kPenWidth = 2;

// Where a view puts the image: image position (x, y) at device (x * zoom - scrollX, y * zoom -
// scrollY).
struct Place {
    double zoom = 1.0;
    double scrollX = 0, scrollY = 0;
    double X(double x) const { return x * zoom - scrollX; }
    double Y(double y) const { return y * zoom - scrollY; }
};

// Where a stored position is drawn, in image pixels: on the middle of the image pixel it names
// (position i is the middle of pixel i, which covers [i, i + 1) before the zoom), where the user
// clicked. Packages, selection and calibration marks alike.
inline wxRealPoint Drawn(const wxRealPoint& p)
{
    return wxRealPoint(p.x + 0.5, p.y + 0.5);
}

// The packages that a paint shows, in drawing order: the selected one (when valid) for
// "Selected", all for "All Package", none otherwise.
std::vector<const DataPackage*> ShownPackages(const Document& doc);

// The text beside a calibration mark: its real coordinates, as "(x,y)", each in its axis's form
// (a date on a Date/Time axis).
wxString CalibrationLabel(const wxRealPoint& real, int decimals, AxisScale xScale = AxisScale::Linear,
                          AxisScale yScale = AxisScale::Linear);

// --- Through a graphics context in image pixels (already scaled by the zoom) ---

// The part of the image in view, in image pixels; shapes wholly outside it are left out.
class Culling
{
public:
    Culling(const wxRect2DDouble& view, double zoom);
    // Whether the square of half-side r around p reaches into view.
    bool Near(const wxRealPoint& p, double r) const;
    bool Segment(const wxRealPoint& a, const wxRealPoint& b) const;

private:
    double m_left, m_top, m_right, m_bottom;
};

// The grid: lines every kGridSpacing up to the larger of the window's and the bitmap's sizes.
void PaintGrid(wxGraphicsContext& gc, GridMode mode, const wxSize& windowSize, const wxSize& bitmapSize);
// The calibration marks with their labels.
void PaintMarks(wxGraphicsContext& gc, const CalibrationSettings& settings);
// One package's markers and lines.
void PaintPackage(wxGraphicsContext& gc, const DataPackage& package, const Culling& view);
// The selection squares of the selected package.
void PaintSelection(wxGraphicsContext& gc, const Document& doc, const Culling& view);

// --- With the canvas's rasteriser, in device pixels ---

// The background: the window's colour, and white over the window's size in image pixels, as the
// plain paint has them under the picture.
void DrawBackground(const raster::Target& target, const Place& place, const wxSize& windowSize,
                    const wxColour& background);
void DrawGrid(const raster::Target& target, const Place& place, GridMode mode, const wxSize& windowSize,
              const wxSize& bitmapSize);

// The packages' shapes and the selection squares that reach into a rectangle of the device, in
// drawing order, ready to be drawn band by band on several threads.
class Shapes
{
public:
    // Collects them for the device rectangle, on the workers.
    void Collect(const Document& doc, const Place& place, const wxRect& rect, Workers& workers);
    // The collected rectangle's rows in bands: DrawBand draws, in order, the shapes that reach
    // into band's rows, on those rows of target only; the bands may be drawn at once on
    // several threads.
    int Bands() const { return static_cast<int>(m_bands.size()); }
    void DrawBand(const raster::Target& target, int band) const;
    size_t Count() const { return m_items.size(); }

private:
    enum Kind : uint8_t { Marker, Segment, Square };
    struct Item {
        float ax, ay, bx, by; // the centre (markers, squares) or the ends (segments)
        uint32_t style;
        Kind kind;
        float top, bottom; // the rows it may touch
    };
    struct Style {
        raster::Rgba brush, pen;
    };
    std::vector<Item> m_items;
    std::vector<Style> m_styles;
    double m_markerRadius = 0, m_penWidth = 0, m_squareHalf = 0;
    // Items by band of rows: indices into m_items, in order.
    int m_bandTop = 0, m_bandRows = 1;
    std::vector<std::vector<uint32_t>> m_bands;
};

} // namespace scene
