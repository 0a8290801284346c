/*
 * Maps image pixels to chart values and back, and checks beforehand that the points can carry such
 * a map. TwoPoint keeps its points as given, while Axis solves an affine map from them once;
 * ToReal and ToImage then only evaluate, and give NaN while m_converts is unset. The arithmetic
 * runs in scaled values, in which a logarithmic axis is a straight line too. CheckCalibration
 * joins the checks: first the points' own values and places, then a trial conversion of the
 * corners of the picture.
 */
#include "core/calibration.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <wx/image.h>

#include "core/conversion.h"
#include "core/datetime.h"
#include "core/numbers.h"
#include "core/rotation.h"
#include "core/settings.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equals |a| |b| times the sine of the angle from a to b, so it is 0 for parallel vectors and when
// either has no length.
double Cross(const wxRealPoint& a, const wxRealPoint& b)
{
    return a.x * b.y - a.y * b.x;
}

double Length(const wxRealPoint& a)
{
    return std::hypot(a.x, a.y);
}

// Lines closer to each other than this sine of their angle (about half a degree) are taken as
// parallel: their crossing, the origin, would lie far off and move with every pixel of a click.
const double kParallelSine = 0.01;

// One axis of the two-point kind, exactly as the program has always converted it.
double TwoPointAxis(double v, double s0, double s1, double r0, double r1, AxisScale scale)
{
    // The exponents are interpolated, not the values: with 1 at pixel 0 and 100 at pixel 200,
    // pixel 100 gives 10^1 = 10, not 50.5.
    if (scale == AxisScale::Logarithmic)
        return std::pow(10.0, Interpolate(v, s0, s1, std::log10(r0), std::log10(r1)));
    return Interpolate(v, s0, s1, r0, r1);
}

// The inverse of TwoPointAxis: the image coordinate of real value r.
double TwoPointAxisInverse(double r, double s0, double s1, double r0, double r1, AxisScale scale)
{
    const double t0 = ScaledValue(r0, scale), t1 = ScaledValue(r1, scale);
    // Equal values at both points would divide by zero below.
    if (t1 == t0)
        return kNaN;
    return s0 + (ScaledValue(r, scale) - t0) / (t1 - t0) * (s1 - s0);
}

} // namespace

double ScaledValue(double value, AxisScale scale)
{
    // Dates pass through unchanged. The logarithm of 0 is minus infinity and that of a negative
    // value NaN, which is why the checks refuse both on a log axis.
    return scale == AxisScale::Logarithmic ? std::log10(value) : value;
}

double UnscaledValue(double scaled, AxisScale scale)
{
    return scale == AxisScale::Logarithmic ? std::pow(10.0, scaled) : scaled;
}

std::vector<wxRealPoint> AxisPoints::Clicks() const
{
    // y1 repeats x1 here, and listing it would count one click twice.
    if (threePoints)
        return {x1, x2, y2};
    return {x1, x2, y1, y2};
}

wxString DescribeCalibrationFault(CalibrationFault fault)
{
    switch (fault) {
    case CalibrationFault::None:
        return wxString();
    case CalibrationFault::TooFewPoints:
        return "The calibration has not got all its points yet. Click the missing points on the picture.";
    case CalibrationFault::SameImageXOrY:
        return "The 2 calibration points have either same X or Y value. Please re-pick the second coordinate.";
    case CalibrationFault::XSamePlace:
        return "The two X points lie on the same place of the picture. Pick them again, far apart on the X axis.";
    case CalibrationFault::YSamePlace:
        return "The two Y points lie on the same place of the picture. Pick them again, far apart on the Y axis.";
    case CalibrationFault::XSameValue:
        return "The two X points have the same value. Give X1 and X2 different values.";
    case CalibrationFault::YSameValue:
        return "The two Y points have the same value. Give Y1 and Y2 different values.";
    case CalibrationFault::AxesParallel:
        return "The line through the X points and the line through the Y points run parallel. Pick the X points "
               "along the X axis and the Y points along the Y axis.";
    case CalibrationFault::XNotPositive:
        return "A logarithmic X axis has no place for a value of 0 or less. Give X values above 0, or choose a "
               "linear X scale.";
    case CalibrationFault::YNotPositive:
        return "A logarithmic Y axis has no place for a value of 0 or less. Give Y values above 0, or choose a "
               "linear Y scale.";
    case CalibrationFault::NotFinite:
        return "The calibration gives parts of the picture values too large for a number. Give the calibration "
               "points smaller values, or values nearer to each other.";
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return wxString();
}

CalibrationFault CheckTwoPointValues(const std::vector<wxRealPoint>& real, AxisScale xScale, AxisScale yScale)
{
    // Only the points that exist are looked at: a new calibration may hold fewer than two.
    for (size_t i = 0; i < real.size() && i < 2; ++i) {
        // NaN is refused too: no axis has a place for it.
        if (xScale == AxisScale::Logarithmic && !(real[i].x > 0))
            return CalibrationFault::XNotPositive;
        if (yScale == AxisScale::Logarithmic && !(real[i].y > 0))
            return CalibrationFault::YNotPositive;
    }
    return CalibrationFault::None;
}

CalibrationFault CheckAxisPoints(const AxisPoints& p, AxisScale xScale, AxisScale yScale)
{
    // This must precede the comparison of scaled values: the logarithm of a negative value is NaN,
    // which differs from everything and would pass there as a distinct value.
    if (xScale == AxisScale::Logarithmic && !(p.valueX1 > 0 && p.valueX2 > 0))
        return CalibrationFault::XNotPositive;
    if (yScale == AxisScale::Logarithmic && !(p.valueY1 > 0 && p.valueY2 > 0))
        return CalibrationFault::YNotPositive;
    // Coinciding points have no direction. The parallel test below would refuse them too, but
    // under the wrong fault.
    if (p.x1 == p.x2)
        return CalibrationFault::XSamePlace;
    if (p.y1 == p.y2)
        return CalibrationFault::YSamePlace;
    // Compared as scaled values because Axis divides by their difference. Infinite values and NaN
    // are reported as this fault too.
    if (!(ScaledValue(p.valueX1, xScale) != ScaledValue(p.valueX2, xScale)) || !std::isfinite(p.valueX1) ||
        !std::isfinite(p.valueX2))
        return CalibrationFault::XSameValue;
    if (!(ScaledValue(p.valueY1, yScale) != ScaledValue(p.valueY2, yScale)) || !std::isfinite(p.valueY1) ||
        !std::isfinite(p.valueY2))
        return CalibrationFault::YSameValue;
    const wxRealPoint dx = p.x2 - p.x1, dy = p.y2 - p.y1;
    // Dividing out the lengths leaves the sine alone, so the distance between clicks does not
    // matter. With dx = (100, 0) and dy = (100, 0.5) the cross product is 50 against a limit of
    // about 100, and the axes count as parallel. The negated form refuses NaN as well.
    if (!(std::fabs(Cross(dx, dy)) > kParallelSine * Length(dx) * Length(dy)))
        return CalibrationFault::AxesParallel;
    return CalibrationFault::None;
}

CalibrationFault CheckConversion(const Calibration& c, double left, double top, double right, double bottom)
{
    if (!c.Converts())
        return CalibrationFault::None;
    for (double x : {left, right})
        for (double y : {top, bottom}) {
            const wxRealPoint r = c.ToReal(x, y);
            // A log axis overflows easily: a corner at the scaled value 400 would be 10^400,
            // beyond a double.
            if (!std::isfinite(r.x) || !std::isfinite(r.y))
                return CalibrationFault::NotFinite;
        }
    return CalibrationFault::None;
}

CalibrationFault CheckCalibration(const CalibrationSettings& s, const wxSize& picture)
{
    const CalibrationFault fault = s.axisKind ? CheckAxisPoints(s.axisPoints, s.XScale(), s.YScale())
                                              : CheckTwoPointValues(s.calibReal, s.XScale(), s.YScale());
    // The points' fault goes first, since CheckConversion reports None for a calibration that does
    // not convert.
    if (fault != CalibrationFault::None)
        return fault;
    double right = 0, bottom = 0, left = 0, top = 0;
    if (picture.x > 0 && picture.y > 0) {
        const wxSize shown = ShownPictureSize(picture, s.angle);
        right = shown.x;
        bottom = shown.y;
    } else {
        // The picture the points were picked on held at least them.
        for (const wxRealPoint& p : s.axisKind ? s.axisPoints.Clicks() : s.calibScreen) {
            // The box starts as the single point (0, 0) and only grows: picks at (50, 40) and
            // (300, 200) give columns 0 to 300 and rows 0 to 200.
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    }
    return CheckConversion(s.MakeCalibration(), left, top, right, bottom);
}

CalibrationFault CheckCalibration(const CalibrationSettings& s, const wxImage& picture)
{
    // The empty size sends the other overload to the box around the clicks.
    return CheckCalibration(s, picture.IsOk() ? picture.GetSize() : wxSize());
}

Calibration Calibration::TwoPoint(const std::vector<wxRealPoint>& screen, const std::vector<wxRealPoint>& real,
                                  AxisScale xScale, AxisScale yScale)
{
    Calibration c;
    c.m_xScale = xScale;
    c.m_yScale = yScale;
    // The scales are already set, so XScale and YScale answer even for a calibration that does not
    // convert.
    if (screen.size() < 2 || real.size() < 2)
        return c;
    c.m_converts = true;
    c.m_s0 = screen[0];
    c.m_s1 = screen[1];
    c.m_r0 = real[0];
    c.m_r1 = real[1];
    return c;
}

Calibration Calibration::Axis(const AxisPoints& p, AxisScale xScale, AxisScale yScale)
{
    Calibration c;
    c.m_axisKind = true;
    c.m_xScale = xScale;
    c.m_yScale = yScale;
    // Passing this check keeps d, u2 - u1 and v2 - v1 from being 0 in the divisions below.
    if (CheckAxisPoints(p, xScale, yScale) != CalibrationFault::None)
        return c;

    const double u1 = ScaledValue(p.valueX1, xScale), u2 = ScaledValue(p.valueX2, xScale);
    const double v1 = ScaledValue(p.valueY1, yScale), v2 = ScaledValue(p.valueY2, yScale);
    const wxRealPoint dx = p.x2 - p.x1, dy = p.y2 - p.y1;
    // The origin is where the X line meets the Y line: x1 + a dx = y1 + b dy.
    const wxRealPoint w = p.y1 - p.x1;
    // The cross product of the equation with dy removes b, and with dx removes a. For X points
    // (100, 400) and (500, 400) and Y points (50, 350) and (50, 150), d is -80000, a is -0.125 and
    // b is -0.25, which puts the origin at (50, 400).
    const double d = Cross(dx, dy);
    const double a = Cross(w, dy) / d;
    const double b = Cross(w, dx) / d;
    c.m_origin = p.x1 + wxRealPoint(a * dx.x, a * dx.y);
    // The origin's scaled values follow by the same fractions: X values 10 and 50 with a = -0.125
    // give 5. When y1 equals x1, both fractions are 0 and the first point's values stay as typed.
    c.m_u0 = u1 + a * (u2 - u1);
    c.m_v0 = v1 + b * (v2 - v1);
    // One scaled unit along each axis, in image pixels: the columns of the forward map.
    const double ex = dx.x / (u2 - u1), ey = dx.y / (u2 - u1);
    const double fx = dy.x / (v2 - v1), fy = dy.y / (v2 - v1);
    c.m_forward[0] = ex;
    c.m_forward[1] = fx;
    c.m_forward[2] = ey;
    c.m_forward[3] = fy;
    // The determinant may be negative, and is for an upright chart with rising values, because
    // image rows count downwards.
    const double det = ex * fy - fx * ey;
    c.m_inverse[0] = fy / det;
    c.m_inverse[1] = -fx / det;
    c.m_inverse[2] = -ey / det;
    c.m_inverse[3] = ex / det;
    c.m_converts = true;
    return c;
}

wxRealPoint Calibration::ToReal(double x, double y) const
{
    if (!m_converts)
        return wxRealPoint(kNaN, kNaN);
    if (!m_axisKind)
        return wxRealPoint(TwoPointAxis(x, m_s0.x, m_s1.x, m_r0.x, m_r1.x, m_xScale),
                           TwoPointAxis(y, m_s0.y, m_s1.y, m_r0.y, m_r1.y, m_yScale));
    // Both pixel coordinates enter both values, which is how turned and sheared axes convert. In
    // the example of Axis one X unit is 10 pixels wide, so column 300 gives 5 + 250 / 10 = 30.
    const double px = x - m_origin.x, py = y - m_origin.y;
    const double u = m_u0 + m_inverse[0] * px + m_inverse[1] * py;
    const double v = m_v0 + m_inverse[2] * px + m_inverse[3] * py;
    return wxRealPoint(UnscaledValue(u, m_xScale), UnscaledValue(v, m_yScale));
}

wxRealPoint Calibration::ToImage(double realX, double realY) const
{
    if (!m_converts)
        return wxRealPoint(kNaN, kNaN);
    if (!m_axisKind)
        return wxRealPoint(TwoPointAxisInverse(realX, m_s0.x, m_s1.x, m_r0.x, m_r1.x, m_xScale),
                           TwoPointAxisInverse(realY, m_s0.y, m_s1.y, m_r0.y, m_r1.y, m_yScale));
    // On a log axis a value of 0 or less makes its difference infinite or NaN, and both image
    // coordinates with it; AxesGridLines skips such points.
    const double du = ScaledValue(realX, m_xScale) - m_u0, dv = ScaledValue(realY, m_yScale) - m_v0;
    return wxRealPoint(m_origin.x + m_forward[0] * du + m_forward[1] * dv,
                       m_origin.y + m_forward[2] * du + m_forward[3] * dv);
}

void Calibration::NearestTwoPoint(const AxisPoints& p, std::vector<wxRealPoint>& screen, std::vector<wxRealPoint>& real)
{
    // The rows of the X points and the columns of the Y points are dropped, which loses nothing
    // when the axes run level and upright in the picture.
    screen = {wxRealPoint(p.x1.x, p.y1.y), wxRealPoint(p.x2.x, p.y2.y)};
    real = {wxRealPoint(p.valueX1, p.valueY1), wxRealPoint(p.valueX2, p.valueY2)};
}

wxString FormatAxisValue(double value, AxisScale scale, int decimals)
{
    if (scale == AxisScale::DateTime)
        return FormatDateTime(value, decimals);
    return FormatNumber(value, decimals);
}

bool ParseAxisValue(const wxString& text, AxisScale scale, double& value)
{
    if (scale == AxisScale::DateTime) {
        if (ParseDateTime(text, value))
            return true;
        // Seconds as a plain number, the form the files keep.
        wxString trimmed = text;
        // ToCDouble accepts a text only if the number reaches its end, so a trailing blank would
        // make it fail.
        trimmed.Trim(true).Trim(false);
        double number = 0;
        if (!trimmed.empty() && trimmed.ToCDouble(&number)) {
            value = number;
            return true;
        }
        return false;
    }
    // Any text returns true here; only a date axis can refuse its input.
    value = ReadCDouble(text);
    return true;
}
