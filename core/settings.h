// The settings of a project beside its packages: the view settings and the calibration, with the
// numbers that the project files store for them.
#pragma once

#include <vector>

#include <wx/gdicmn.h>

#include "core/calibration.h"

// A package's drawing: its points joined by lines, or markers only.
enum DataType : int { LineData = 0, PointsData = 1 };
// Whether a Line package is closed back to its first point.
enum PolygonType : int { OpenPolygon = 0, ClosedPolygon = 1 };
// The grid lines through the calibration points.
enum GridMode : int { GridBoth = 0, GridXAxes = 1, GridYAxes = 2, GridNone = 3 };
// Which packages the canvas draws.
enum PackageShown : int { ShowSelected = 0, ShowAll = 1, ShowNone = 2 };

// A damaged file may hold any number in these fields; it is kept as it is and written back, and
// code that draws or shows a value treats a number without a name as the item that draws the same.
template <typename E> int ToInt(E value)
{
    return static_cast<int>(value);
}

// The view settings and the calibration, as the calibration file carries them.
struct CalibrationSettings {
    double angle = 0.0; // picture rotation, degrees
    GridMode gridMode = GridNone;
    int decimals = 2; // 0 to 10 after reading
    PackageShown packageShown = ShowSelected;
    bool xLog = false;
    bool yLog = false;
    std::vector<wxRealPoint> calibScreen{wxRealPoint(10, 10), wxRealPoint(100, 100)}; // image pixels
    std::vector<wxRealPoint> calibReal{wxRealPoint(10, 10), wxRealPoint(100, 100)};   // real units
    // The settings beyond the calibration file's (the project's "calibex.txt"): date axes (whose
    // flags take the place of the log flags: a date axis is linear in its seconds), the axis
    // calibration in force instead of the two points (which then hold its nearest two-point
    // form), and whether the axes grid is shown.
    bool xDate = false;
    bool yDate = false;
    bool axisKind = false;
    AxisPoints axisPoints;
    bool axesGrid = false;

    AxisScale XScale() const { return xDate ? AxisScale::DateTime : xLog ? AxisScale::Logarithmic : AxisScale::Linear; }
    AxisScale YScale() const { return yDate ? AxisScale::DateTime : yLog ? AxisScale::Logarithmic : AxisScale::Linear; }
    // The calibration these settings convert with.
    Calibration MakeCalibration() const
    {
        return axisKind ? Calibration::Axis(axisPoints, XScale(), YScale())
                        : Calibration::TwoPoint(calibScreen, calibReal, XScale(), YScale());
    }

    bool operator==(const CalibrationSettings& o) const
    {
        return angle == o.angle && gridMode == o.gridMode && decimals == o.decimals && packageShown == o.packageShown &&
               xLog == o.xLog && yLog == o.yLog && calibScreen == o.calibScreen && calibReal == o.calibReal &&
               xDate == o.xDate && yDate == o.yDate && axisKind == o.axisKind && axisPoints == o.axisPoints &&
               axesGrid == o.axesGrid;
    }
    bool operator!=(const CalibrationSettings& o) const { return !(*this == o); }
};

class wxImage;

// The one rule a calibration keeps, whether typed, clicked or read from a file: its values fit
// its scales (CheckAxisPoints, CheckTwoPointValues), and it converts every position of the
// picture as shown (turned by the settings' angle) to finite values (CheckConversion). picture
// is the picture's own size, 0 x 0 without one: then the box from (0, 0) to the farthest
// calibration point, which the picture they were picked on held, stands for it.
CalibrationFault CheckCalibration(const CalibrationSettings& settings, const wxSize& picture);
CalibrationFault CheckCalibration(const CalibrationSettings& settings, const wxImage& picture);
