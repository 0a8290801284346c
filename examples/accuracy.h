// Charts of known data on crooked scans, for the accuracy test and benchmark of the calibration:
// the sample charts (and one with a date axis) turned and sheared as a scan of a printed page
// is, every true value's pixel known exactly, converted back through an axis calibration and
// through a two-point calibration made from the same true positions.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/calibration.h"
#include "examples/charts.h"

namespace examples {

// How a scan is crooked: turned by `turn` degrees and sheared by `shear` degrees (the columns
// lean while the rows stay), both about the picture's middle.
struct Crook {
    const char* name;
    double turn;
    double shear;
};

inline std::vector<Crook> Crooks()
{
    return {{"turned 0.7", 0.7, 0}, {"turned 3", 3, 0}, {"sheared 1.5", 0, 1.5}, {"turned 3, sheared 1.5", 3, 1.5}};
}

inline wxRealPoint Crooked(const wxRealPoint& p, const Crook& c)
{
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    double x = p.x - cx, y = p.y - cy;
    x -= std::tan(c.shear * M_PI / 180) * y;
    const double a = c.turn * M_PI / 180;
    return wxRealPoint(cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a));
}

// The true pixel of a chart value on the crooked scan.
inline wxRealPoint TruePixel(const Chart& chart, const Crook& crook, const wxRealPoint& value)
{
    return Crooked(ToPixel(chart, value), crook);
}

// A linear chart, a logarithmic one and one whose X axis holds the days of March 2024 (seconds
// since 1970, UTC), with their data.
inline std::vector<Chart> AccuracyCharts()
{
    std::vector<Chart> charts;
    for (const Chart& chart : AllCharts())
        if (chart.name == "line-chart" || chart.name == "log-chart")
            charts.push_back(chart);
    const double march = 1709251200; // 2024-03-01 00:00:00 UTC
    Chart rain{"date-chart",
               "Rain in March",
               {"Day", march, march + 30 * 86400.0, false, 5 * 86400.0, 0},
               {"Rain (mm)", 0, 40, false, 10, 0},
               true,
               0,
               {}};
    for (int day = 0; day <= 30; ++day)
        rain.data.push_back(wxRealPoint(march + day * 86400.0, Round(20 + 15 * std::sin(day / 4.0), 1)));
    charts.push_back(rain);
    return charts;
}

inline AxisScale XScaleOf(const Chart& chart)
{
    return chart.name == "date-chart" ? AxisScale::DateTime : chart.x.log ? AxisScale::Logarithmic : AxisScale::Linear;
}

inline AxisScale YScaleOf(const Chart& chart)
{
    return chart.y.log ? AxisScale::Logarithmic : AxisScale::Linear;
}

// The axis calibration a user makes on the crooked scan: X1 and X2 at the ends of the X axis,
// Y1 and Y2 at the ends of the Y axis, each clicked at its true position.
inline Calibration AxisCalibrationOf(const Chart& chart, const Crook& crook)
{
    AxisPoints p;
    p.valueX1 = chart.x.min;
    p.valueX2 = chart.x.max;
    p.valueY1 = chart.y.min;
    p.valueY2 = chart.y.max;
    p.x1 = TruePixel(chart, crook, wxRealPoint(chart.x.min, chart.y.min));
    p.x2 = TruePixel(chart, crook, wxRealPoint(chart.x.max, chart.y.min));
    p.y1 = TruePixel(chart, crook, wxRealPoint(chart.x.min, chart.y.min));
    p.y2 = TruePixel(chart, crook, wxRealPoint(chart.x.min, chart.y.max));
    return Calibration::Axis(p, XScaleOf(chart), YScaleOf(chart));
}

// The two-point calibration of the same scan: the lower left and the upper right corner of
// the plot, each clicked at its true position.
inline Calibration TwoPointCalibrationOf(const Chart& chart, const Crook& crook)
{
    const wxRealPoint low(chart.x.min, chart.y.min), high(chart.x.max, chart.y.max);
    return Calibration::TwoPoint({TruePixel(chart, crook, low), TruePixel(chart, crook, high)}, {low, high},
                                 XScaleOf(chart), YScaleOf(chart));
}

// The values checked: the chart's data and an 11 x 11 lattice over the plot, corners included.
inline std::vector<wxRealPoint> CheckedValues(const Chart& chart)
{
    std::vector<wxRealPoint> values = chart.data;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            auto at = [](const Axis& axis, int k) {
                return axis.log ? std::pow(10.0, std::log10(axis.min) +
                                                     k / 10.0 * (std::log10(axis.max) - std::log10(axis.min)))
                                : axis.min + k / 10.0 * (axis.max - axis.min);
            };
            values.push_back(wxRealPoint(at(chart.x, i), at(chart.y, j)));
        }
    return values;
}

// The largest distance, in image pixels of the scan, between where a converted value lies and
// where the true value lies: each true value's pixel is converted, and the value it gives is
// put back on the scan through the chart's own geometry.
inline double LargestErrorPixels(const Chart& chart, const Crook& crook, const Calibration& calibration)
{
    double largest = 0;
    for (const wxRealPoint& value : CheckedValues(chart)) {
        const wxRealPoint pixel = TruePixel(chart, crook, value);
        const wxRealPoint converted = calibration.ToReal(pixel.x, pixel.y);
        const wxRealPoint back = TruePixel(chart, crook, converted);
        const double error = std::hypot(back.x - pixel.x, back.y - pixel.y);
        largest = std::isfinite(error) ? std::max(largest, error) : HUGE_VAL;
    }
    return largest;
}

} // namespace examples
