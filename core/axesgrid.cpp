#include "core/axesgrid.h"

#include <algorithm>
#include <cmath>

#include "core/datetime.h"
#include "core/numbers.h"

namespace {

// The round step nearest above span / target: 1, 2 or 5 times a power of ten.
double NiceStep(double span, int target)
{
    const double raw = span / std::max(1, target);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw * 0.999999)
            return m * power;
    return 10 * power;
}

// The multiples of step between lo and hi.
std::vector<double> Multiples(double lo, double hi, double step)
{
    std::vector<double> values;
    if (!(step > 0))
        return values;
    const double first = std::ceil(lo / step - 1e-9);
    for (double k = first; k * step <= hi * (1 + 1e-12) + 1e-9 * step && values.size() < 1000; k += 1)
        values.push_back(k * step == 0 ? 0.0 : k * step);
    return values;
}

// Steps of a date axis in seconds: round seconds, minutes, hours and days.
const double kDateSteps[] = {1,      2,      5,      10,      15,      30,      60,       120,      300,
                             600,    900,    1800,   3600,    7200,    10800,   21600,    43200,    86400,
                             172800, 432000, 864000, 1728000, 4320000, 8640000, 17280000, 43200000, 86400000};

// How many decimals show the values of a linear step apart.
int DecimalsFor(double step)
{
    if (!(step > 0))
        return 0;
    const int d = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return std::clamp(d, 0, 10);
}

wxString LogLabel(double value)
{
    // Decimals enough for the leading digit of a value below 1.
    const int d = value >= 1 ? 0 : std::clamp(static_cast<int>(std::ceil(-std::log10(value) - 1e-9)), 0, 10);
    return FormatNumber(value, d);
}

// Clips the line through a and b to the rectangle [0, w] x [0, h]; false when it misses it.
bool ClipLine(wxRealPoint a, wxRealPoint b, double w, double h, wxRealPoint& from, wxRealPoint& to)
{
    const wxRealPoint d = b - a;
    double t0 = -1e300, t1 = 1e300;
    auto edge = [&](double p, double q) {
        // p t <= q
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return true;
    };
    if (!edge(-d.x, a.x) || !edge(d.x, w - a.x) || !edge(-d.y, a.y) || !edge(d.y, h - a.y) || !(t0 <= t1))
        return false;
    from = wxRealPoint(a.x + t0 * d.x, a.y + t0 * d.y);
    to = wxRealPoint(a.x + t1 * d.x, a.y + t1 * d.y);
    return true;
}

} // namespace

std::vector<double> RoundAxisValues(double lo, double hi, AxisScale scale, int target, double* step)
{
    if (step)
        *step = 0;
    if (lo > hi)
        std::swap(lo, hi);
    std::vector<double> values;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return values;
    if (scale == AxisScale::Logarithmic) {
        if (!(hi > 0))
            return values;
        if (!(lo > 0))
            lo = hi * 1e-12;
        const int first = static_cast<int>(std::floor(std::log10(lo)));
        const int last = static_cast<int>(std::ceil(std::log10(hi)));
        const int decades = last - first;
        // With few decades each gets its 1, 2 and 5; with many only every n-th decade.
        const bool thirds = decades * 3 <= target * 2;
        const int every = std::max(1, decades / std::max(1, target));
        for (int k = first; k <= last; ++k) {
            if ((k - first) % every != 0 && !thirds)
                continue;
            for (double m : {1.0, 2.0, 5.0}) {
                if (m != 1.0 && !thirds)
                    continue;
                const double v = m * std::pow(10.0, k);
                if (v >= lo * (1 - 1e-12) && v <= hi * (1 + 1e-12))
                    values.push_back(v);
            }
        }
        return values;
    }
    double s = 0;
    if (scale == AxisScale::DateTime) {
        const double raw = (hi - lo) / std::max(1, target);
        // Beyond the table: round numbers of days.
        s = 86400 * NiceStep((hi - lo) / 86400, target);
        for (double candidate : kDateSteps)
            if (candidate >= raw) {
                s = candidate;
                break;
            }
    } else {
        s = NiceStep(hi - lo, target);
    }
    if (step)
        *step = s;
    return Multiples(lo, hi, s);
}

std::vector<AxesGridLine> AxesGridLines(const Calibration& calibration, double width, double height)
{
    std::vector<AxesGridLine> lines;
    if (!calibration.Converts() || !(width > 0) || !(height > 0))
        return lines;
    // The values the picture spans: those of its corners, as the map is affine in the scaled
    // values (a log axis runs straight in its log10).
    double xLo = 1e300, xHi = -1e300, yLo = 1e300, yHi = -1e300;
    for (const wxRealPoint& corner :
         {wxRealPoint(0, 0), wxRealPoint(width, 0), wxRealPoint(0, height), wxRealPoint(width, height)}) {
        const wxRealPoint r = calibration.ToReal(corner.x, corner.y);
        const double u = ScaledValue(r.x, calibration.XScale()), v = ScaledValue(r.y, calibration.YScale());
        if (!std::isfinite(u) || !std::isfinite(v))
            return lines;
        xLo = std::min(xLo, u);
        xHi = std::max(xHi, u);
        yLo = std::min(yLo, v);
        yHi = std::max(yHi, v);
    }
    const int target = 8;
    for (int axis = 0; axis < 2; ++axis) {
        const bool xAxis = axis == 0;
        const AxisScale scale = xAxis ? calibration.XScale() : calibration.YScale();
        const double lo = UnscaledValue(xAxis ? xLo : yLo, scale), hi = UnscaledValue(xAxis ? xHi : yHi, scale);
        double step = 0;
        const std::vector<double> values = RoundAxisValues(lo, hi, scale, target, &step);
        // Two values of the other axis fix the line's direction.
        const AxisScale other = xAxis ? calibration.YScale() : calibration.XScale();
        const double o1 = UnscaledValue(xAxis ? yLo : xLo, other), o2 = UnscaledValue(xAxis ? yHi : xHi, other);
        for (double value : values) {
            const wxRealPoint a = xAxis ? calibration.ToImage(value, o1) : calibration.ToImage(o1, value);
            const wxRealPoint b = xAxis ? calibration.ToImage(value, o2) : calibration.ToImage(o2, value);
            AxesGridLine line;
            line.xLine = xAxis;
            line.value = value;
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
                continue;
            if (a == b) {
                // A flat two-point axis: the line stands along the image axis.
                continue;
            }
            if (!ClipLine(a, b, width, height, line.from, line.to))
                continue;
            if (scale == AxisScale::DateTime)
                line.label = FormatDateTime(value, 0, true);
            else if (scale == AxisScale::Logarithmic)
                line.label = LogLabel(value);
            else
                line.label = FormatNumber(value, DecimalsFor(step));
            lines.push_back(line);
        }
    }
    return lines;
}
