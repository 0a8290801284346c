// The calibration as one value free of any window: the two-point kind, which maps each image
// axis on its own, and the axis kind, an affine map solved from points on the chart's own axes
// (so that turned and sheared scans convert exactly). Every conversion of the program goes
// through it.
#pragma once

#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

// How an axis runs: linear, logarithmic (the map is linear in log10 of the value), or dates and
// times (the value is seconds since 1970-01-01 00:00 UTC, and the map is the linear one).
enum class AxisScale : int { Linear = 0, Logarithmic = 1, DateTime = 2 };

// The value in the units the map is linear in (log10 on a logarithmic axis), and back.
double ScaledValue(double value, AxisScale scale);
double UnscaledValue(double scaled, AxisScale scale);

// The points of an axis calibration as the user clicked them and the values typed for them:
// x1 and x2 lie on the X axis (or on any line parallel to it) at the X values valueX1 and
// valueX2; y1 and y2 lie on the Y axis (or parallel to it) at valueY1 and valueY2. With three
// points the first is the origin, standing for X1 and Y1 at once: y1 equals x1.
struct AxisPoints {
    bool threePoints = false;
    wxRealPoint x1, x2, y1, y2; // image pixels
    double valueX1 = 0, valueX2 = 0, valueY1 = 0, valueY2 = 0;

    bool operator==(const AxisPoints& o) const
    {
        return threePoints == o.threePoints && x1 == o.x1 && x2 == o.x2 && y1 == o.y1 && y2 == o.y2 &&
               valueX1 == o.valueX1 && valueX2 == o.valueX2 && valueY1 == o.valueY1 && valueY2 == o.valueY2;
    }
    bool operator!=(const AxisPoints& o) const { return !(*this == o); }
    // The clicked image points in the order of the clicks: four, or three with the origin first.
    std::vector<wxRealPoint> Clicks() const;
};

// What keeps a calibration from converting.
enum class CalibrationFault {
    None,
    TooFewPoints,  // a two-point calibration still waiting for its picks
    SameImageXOrY, // two-point: both points share an image X or an image Y
    XSamePlace,    // the two X points lie on the same pixel
    YSamePlace,
    XSameValue, // the two X points were given the same value
    YSameValue,
    AxesParallel, // the line through the X points runs along the line through the Y points
    XNotPositive, // a value of 0 or less on a logarithmic X axis
    YNotPositive,
    NotFinite, // somewhere on the picture the values are beyond what a number holds
};

// A sentence for the user: what is wrong and what to do.
wxString DescribeCalibrationFault(CalibrationFault fault);

// Checks the axis points with their scales.
CalibrationFault CheckAxisPoints(const AxisPoints& points, AxisScale xScale, AxisScale yScale);
// Checks the real values of a two-point calibration against its scales (log axes need values
// above 0); the image positions are checked when the points are picked.
CalibrationFault CheckTwoPointValues(const std::vector<wxRealPoint>& real, AxisScale xScale, AxisScale yScale);

class Calibration;

// NotFinite when c converts some position of the box from (left, top) to (right, bottom) to a
// value that is not finite, None otherwise, and None too when c does not convert at all (that
// fault is the points' own). Both maps are linear in the image position before a log axis's
// power, which only grows with its argument: the four corners decide for the whole box.
CalibrationFault CheckConversion(const Calibration& c, double left, double top, double right, double bottom);

class Calibration
{
public:
    // The two-point kind through the first two points of screen and real. With fewer than two
    // points nothing converts and every result is NaN.
    static Calibration TwoPoint(const std::vector<wxRealPoint>& screen, const std::vector<wxRealPoint>& real,
                                AxisScale xScale, AxisScale yScale);
    // The axis kind; when the points do not pass CheckAxisPoints, nothing converts (NaN).
    static Calibration Axis(const AxisPoints& points, AxisScale xScale, AxisScale yScale);

    bool IsAxisKind() const { return m_axisKind; }
    // Whether it converts at all.
    bool Converts() const { return m_converts; }
    // Image pixels to real values.
    wxRealPoint ToReal(double x, double y) const;
    // Real values to image pixels: the inverse, for drawing lines of the chart's values. NaN
    // where there is no inverse (a flat two-point axis).
    wxRealPoint ToImage(double realX, double realY) const;
    AxisScale XScale() const { return m_xScale; }
    AxisScale YScale() const { return m_yScale; }

    // The two-point form nearest to an axis calibration along its axes: each X point keeps its
    // image column and each Y point its image row, so that the points on the axes convert to
    // their values as far as a form that reads one image coordinate per axis can.
    static void NearestTwoPoint(const AxisPoints& points, std::vector<wxRealPoint>& screen,
                                std::vector<wxRealPoint>& real);

private:
    bool m_axisKind = false;
    bool m_converts = false;
    AxisScale m_xScale = AxisScale::Linear;
    AxisScale m_yScale = AxisScale::Linear;
    // Two-point: the points as given.
    wxRealPoint m_s0, m_s1, m_r0, m_r1;
    // Axis: scaled values (u, v) = m_inverse * (p - m_origin) + (m_u0, m_v0), and p = m_origin +
    // m_forward * ((u, v) - (m_u0, m_v0)), both 2 x 2 row by row.
    wxRealPoint m_origin;
    double m_u0 = 0, m_v0 = 0;
    double m_forward[4] = {0, 0, 0, 0};
    double m_inverse[4] = {0, 0, 0, 0};
};

// A value of an axis as the program shows it: a number at `decimals` decimals, or on a date
// axis the ISO 8601 date and time with `decimals` digits of the second.
wxString FormatAxisValue(double value, AxisScale scale, int decimals);
// A typed value of an axis: a number by the atof rule, or on a date axis an ISO 8601 date and
// time (a plain number is taken as seconds there too). False when a date axis gets neither.
bool ParseAxisValue(const wxString& text, AxisScale scale, double& value);
