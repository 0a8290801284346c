/*
 * Checks which round values an axis is given and where the grid lines of such values run across a
 * picture. The first test compares RoundAxisValues with lists written out by hand, so a change in
 * its choice of steps fails here. The second builds a calibration from computed pixels and
 * converts the ends of the lines from AxesGridLines back through it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/axesgrid.h"

namespace {

TEST(AxesGrid, RoundValuesOfEachScale)
{
    struct Case {
        const char* name;
        double lo, hi;
        AxisScale scale;
        std::vector<double> values;
    };
    // Limits count as inside: 60 to 600 seconds lists 600. The span decides the step: -12 to 21 by
    // fives gives 7 values, while -12 to 31 would give 9 that way and goes by tens.
    const Case cases[] = {
        {"LinearOnes", 0.3, 7.9, AxisScale::Linear, {1, 2, 3, 4, 5, 6, 7}},
        {"LinearTens", -12, 31, AxisScale::Linear, {-10, 0, 10, 20, 30}},
        {"LinearFives", -12, 21, AxisScale::Linear, {-10, -5, 0, 5, 10, 15, 20}},
        {"LinearTwentieths", 0.01, 0.13, AxisScale::Linear, {0.02, 0.04, 0.06, 0.08, 0.1, 0.12}},
        {"Reversed", 7.9, 0.3, AxisScale::Linear, {1, 2, 3, 4, 5, 6, 7}},
        {"LogThreeDecades", 0.15, 120, AxisScale::Logarithmic, {0.2, 0.5, 1, 2, 5, 10, 20, 50, 100}},
        {"LogManyDecades", 1, 1e16, AxisScale::Logarithmic, {1, 1e2, 1e4, 1e6, 1e8, 1e10, 1e12, 1e14, 1e16}},
        {"DateDays", 0, 9 * 86400.0, AxisScale::DateTime, {0, 2 * 86400., 4 * 86400., 6 * 86400., 8 * 86400.}},
        {"DateHours",
         3600,
         3 * 3600 * 7,
         AxisScale::DateTime,
         {3 * 3600., 6 * 3600., 9 * 3600., 12 * 3600., 15 * 3600., 18 * 3600., 21 * 3600.}},
        {"DateMinutes", 60, 600, AxisScale::DateTime, {120, 240, 360, 480, 600}},
        {"DateYears",
         0,
         3000 * 86400.0,
         AxisScale::DateTime,
         {0, 500 * 86400., 1000 * 86400., 1500 * 86400., 2000 * 86400., 2500 * 86400., 3000 * 86400.}},
        {"Empty", 5, 5, AxisScale::Linear, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> values = RoundAxisValues(c.lo, c.hi, c.scale, 8);
        ASSERT_EQ(values.size(), c.values.size());
        // The tolerance grows with the value, as the lists run from 0.02 to 1e16. An expected 0
        // leaves no tolerance and must come out as exactly 0.
        for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-9 * std::fabs(c.values[i]));
    }
}

TEST(AxesGrid, LinesRunThroughTheCalibrationAcrossThePicture)
{
    // A turned chart: X along (cos a, sin a), Y along (sin a, -cos a), 50 pixels a unit.
    const double a = 3 * M_PI / 180;
    AxisPoints p;
    // Image y grows downwards, hence the minus before v: at(0, 0) is (100, 500) and at(0, 8) about
    // (120.9, 100.5).
    auto at = [&](double u, double v) {
        return wxRealPoint(100 + 50 * (u * std::cos(a) + v * std::sin(a)),
                           500 + 50 * (u * std::sin(a) - v * std::cos(a)));
    };
    p.valueX1 = 0;
    p.valueX2 = 10;
    p.valueY1 = 0;
    p.valueY2 = 8;
    p.x1 = at(0, 0);
    p.x2 = at(10, 0);
    p.y1 = at(0, 0);
    p.y2 = at(0, 8);
    const Calibration c = Calibration::Axis(p, AxisScale::Linear, AxisScale::Linear);
    const std::vector<AxesGridLine> lines = AxesGridLines(c, 700, 600);
    int xLines = 0, yLines = 0;
    for (const AxesGridLine& line : lines) {
        SCOPED_TRACE(line.label.ToStdString());
        (line.xLine ? xLines : yLines) += 1;
        // Both ends lie on the picture's edge and on the line of the value.
        for (const wxRealPoint& end : {line.from, line.to}) {
            EXPECT_GE(end.x, -1e-6);
            EXPECT_LE(end.x, 700 + 1e-6);
            EXPECT_GE(end.y, -1e-6);
            EXPECT_LE(end.y, 600 + 1e-6);
            const wxRealPoint real = c.ToReal(end.x, end.y);
            EXPECT_NEAR(line.xLine ? real.x : real.y, line.value, 1e-9);
        }
        // Rounded before the cast, so that a value a hair under 2 still expects the label "2".
        EXPECT_EQ(line.label, wxString::Format("%d", static_cast<int>(std::lround(line.value))));
    }
    // Without these counts an empty result would pass, as the loop would check nothing.
    EXPECT_GE(xLines, 5);
    EXPECT_GE(yLines, 5);
    // Without a calibration that converts, no lines.
    EXPECT_TRUE(AxesGridLines(Calibration::TwoPoint({}, {}, AxisScale::Linear, AxisScale::Linear), 700, 600).empty());
}

} // namespace
