/*
 * Checks conversion between image pixels and real values, for calibrations made from axis points
 * and from two points, and the checks that refuse unusable ones. Chart is the independent truth:
 * it computes where a value lies on a turned or sheared scan, PointsOn turns that into calibration
 * points, and the tests compare the conversion with the chart in both directions. The fault tests
 * are tables in which each case changes a fresh copy of valid input and names the one fault
 * expected. The last table covers whole settings together with a picture size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/calibration.h"
#include "core/conversion.h"
#include "core/settings.h"

namespace {

// A chart whose axes are turned by `turn` and sheared by `shear` (degrees): real (u, v) in the
// scaled values lies at origin + u * ex + v * ey.
struct Chart {
    // Only these two are given in the braces of Chart{3, 0}; the origin and the pixel sizes keep
    // their defaults.
    double turn, shear;
    wxRealPoint origin{120, 480};
    double pixelsPerX = 40, pixelsPerY = 35;
    wxRealPoint At(double u, double v) const
    {
        // Shear is added to the turn for the Y axis alone, so the X axis keeps the plain turn and
        // the angle between the axes is no longer 90 degrees.
        const double a = turn * M_PI / 180, s = (turn + shear) * M_PI / 180;
        // With no turn or shear At(1, 2) is (120 + 40, 480 - 70) = (160, 410): y falls as v rises,
        // since image y grows downwards.
        return wxRealPoint(origin.x + u * pixelsPerX * std::cos(a) + v * pixelsPerY * std::sin(s),
                           origin.y + u * pixelsPerX * std::sin(a) - v * pixelsPerY * std::cos(s));
    }
};

// Gives calibration points that lie exactly on the chart's axes. The values double as chart
// coordinates, so the result fits linear scales only.
AxisPoints PointsOn(const Chart& chart, bool threePoints)
{
    AxisPoints p;
    p.threePoints = threePoints;
    // With three points both axes start at 0, which puts x1 and y1 on the same pixel, the origin.
    // With four they start at 1 and 2, so no point sits on the origin and it has to be worked out
    // from the two lines.
    p.valueX1 = threePoints ? 0 : 1;
    p.valueX2 = 9;
    p.valueY1 = threePoints ? 0 : 2;
    p.valueY2 = 11;
    p.x1 = chart.At(p.valueX1, 0);
    p.x2 = chart.At(p.valueX2, 0);
    p.y1 = chart.At(0, p.valueY1);
    p.y2 = chart.At(0, p.valueY2);
    return p;
}

TEST(AxisCalibration, ConvertsTurnedAndShearedAxesBothWays)
{
    for (const Chart& chart : {Chart{0, 0}, Chart{0.7, 0}, Chart{3, 0}, Chart{0, 1.5}, Chart{-2, 1.5}}) {
        for (bool three : {false, true}) {
            SCOPED_TRACE(testing::Message() << chart.turn << " deg, shear " << chart.shear << (three ? ", 3" : ", 4"));
            const Calibration c = Calibration::Axis(PointsOn(chart, three), AxisScale::Linear, AxisScale::Linear);
            ASSERT_TRUE(c.Converts());
            // -3 and 17, like -1 and 12 below, lie outside the calibrated values, so extending
            // past the axis points is tested too.
            for (double u : {-3.0, 0.5, 4.25, 17.0})
                for (double v : {-1.0, 3.5, 12.0}) {
                    const wxRealPoint pixel = chart.At(u, v);
                    const wxRealPoint real = c.ToReal(pixel.x, pixel.y);
                    EXPECT_NEAR(real.x, u, 1e-9);
                    EXPECT_NEAR(real.y, v, 1e-9);
                    // Starts from the true u and v, not from the converted result, so that an
                    // error in ToReal cannot cancel one in ToImage.
                    const wxRealPoint back = c.ToImage(u, v);
                    EXPECT_NEAR(back.x, pixel.x, 1e-9);
                    EXPECT_NEAR(back.y, pixel.y, 1e-9);
                }
        }
    }
}

TEST(AxisCalibration, LogarithmicAxesAreLinearInTheirLog10)
{
    const Chart chart{1.2, 0.5};
    AxisPoints p;
    p.valueX1 = 1;    // log10 0
    p.valueX2 = 1000; // log10 3
    p.valueY1 = 0.1;  // log10 -1
    p.valueY2 = 100;  // log10 2
    // The points are placed by the log10 of their values, not by the values: 1000 sits 3 units
    // along X. PointsOn would place it at 1000 units.
    p.x1 = chart.At(0, 0);
    p.x2 = chart.At(3, 0);
    p.y1 = chart.At(0, -1);
    p.y2 = chart.At(0, 2);
    const Calibration c = Calibration::Axis(p, AxisScale::Logarithmic, AxisScale::Logarithmic);
    // Halfway in log10 between 1 and 1000 is 1.5, so x must read about 31.6, not the 500.5 of a
    // linear axis.
    const wxRealPoint pixel = chart.At(1.5, 0.5);
    const wxRealPoint real = c.ToReal(pixel.x, pixel.y);
    EXPECT_NEAR(real.x, std::pow(10, 1.5), 1e-9);
    EXPECT_NEAR(real.y, std::pow(10, 0.5), 1e-9);
}

TEST(AxisCalibration, FaultsSayWhatIsWrong)
{
    const AxisPoints good = PointsOn(Chart{0.7, 0}, false);
    struct Case {
        const char* name;
        // A plain function pointer is enough, because these changes capture nothing and work only
        // on the points handed to them.
        void (*change)(AxisPoints&);
        AxisScale x, y;
        CalibrationFault fault;
    };
    const Case cases[] = {
        {"good", [](AxisPoints&) {}, AxisScale::Linear, AxisScale::Linear, CalibrationFault::None},
        {"XSameValue", [](AxisPoints& p) { p.valueX2 = p.valueX1; }, AxisScale::Linear, AxisScale::Linear,
         CalibrationFault::XSameValue},
        {"YSameValue", [](AxisPoints& p) { p.valueY2 = p.valueY1; }, AxisScale::Linear, AxisScale::Linear,
         CalibrationFault::YSameValue},
        {"XSamePlace", [](AxisPoints& p) { p.x2 = p.x1; }, AxisScale::Linear, AxisScale::Linear,
         CalibrationFault::XSamePlace},
        {"YSamePlace", [](AxisPoints& p) { p.y2 = p.y1; }, AxisScale::Linear, AxisScale::Linear,
         CalibrationFault::YSamePlace},
        {"Parallel",
         [](AxisPoints& p) {
             // Both Y points become the X points shifted by 50 pixels, so their line has the
             // direction of the X axis. Places and values stay distinct, which leaves AxesParallel
             // as the only fault.
             p.y1 = p.x1 + wxRealPoint(0, 50);
             p.y2 = p.x2 + wxRealPoint(0, 50);
         },
         AxisScale::Linear, AxisScale::Linear, CalibrationFault::AxesParallel},
        {"LogXZero", [](AxisPoints& p) { p.valueX1 = 0; }, AxisScale::Logarithmic, AxisScale::Linear,
         CalibrationFault::XNotPositive},
        {"LogYNegative", [](AxisPoints& p) { p.valueY2 = -5; }, AxisScale::Linear, AxisScale::Logarithmic,
         CalibrationFault::YNotPositive},
        {"NaNValue", [](AxisPoints& p) { p.valueX2 = std::nan(""); }, AxisScale::Linear, AxisScale::Linear,
         CalibrationFault::XSameValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisPoints p = good;
        c.change(p);
        // A NaN value is expected as XSameValue, and a zero or negative value counts as a fault
        // only on a logarithmic axis.
        EXPECT_EQ(CheckAxisPoints(p, c.x, c.y), c.fault);
        EXPECT_EQ(Calibration::Axis(p, c.x, c.y).Converts(), c.fault == CalibrationFault::None);
        if (c.fault != CalibrationFault::None) {
            EXPECT_FALSE(DescribeCalibrationFault(c.fault).empty());
            // The x result is tested for the Y faults as well: a fault on one axis makes the whole
            // calibration give NaN, not just that axis.
            EXPECT_TRUE(std::isnan(Calibration::Axis(p, c.x, c.y).ToReal(10, 10).x));
        }
    }
}

TEST(TwoPointCalibration, ConvertsAsTheFreeFunctionBitForBitAndInverts)
{
    const std::vector<wxRealPoint> screen = {wxRealPoint(13.25, 401.5), wxRealPoint(611.75, 22.125)};
    // All values are positive, so the same points serve the logarithmic scales too.
    const std::vector<wxRealPoint> real = {wxRealPoint(0.3, 1e-2), wxRealPoint(71.9, 3e4)};
    for (AxisScale x : {AxisScale::Linear, AxisScale::Logarithmic, AxisScale::DateTime})
        for (AxisScale y : {AxisScale::Linear, AxisScale::Logarithmic}) {
            const Calibration c = Calibration::TwoPoint(screen, real, x, y);
            for (double px : {-50.0, 13.25, 300.3, 1000.0}) {
                const wxRealPoint r = c.ToReal(px, px / 2);
                // The free function knows only logarithmic or not, so DateTime is compared with
                // its linear form.
                const wxRealPoint old =
                    ScreenToReal(px, px / 2, screen, real, x == AxisScale::Logarithmic, y == AxisScale::Logarithmic);
                // Exact equality on purpose: even a reordering of the arithmetic that changes the
                // last bit fails here.
                EXPECT_EQ(r.x, old.x);
                EXPECT_EQ(r.y, old.y);
                const wxRealPoint back = c.ToImage(r.x, r.y);
                EXPECT_NEAR(back.x, px, 1e-9);
                EXPECT_NEAR(back.y, px / 2, 1e-9);
            }
        }
    EXPECT_EQ(CheckTwoPointValues(real, AxisScale::Logarithmic, AxisScale::Logarithmic), CalibrationFault::None);
    // One point is enough for the check to find a fault; it does not wait for the second.
    EXPECT_EQ(CheckTwoPointValues({wxRealPoint(1, 0)}, AxisScale::Linear, AxisScale::Logarithmic),
              CalibrationFault::YNotPositive);
    // The bad x is in the second point, so looking at the first alone would miss it. The y of 0 is
    // allowed because that axis is linear.
    EXPECT_EQ(CheckTwoPointValues({wxRealPoint(1, 0), wxRealPoint(-1, 1)}, AxisScale::Logarithmic, AxisScale::Linear),
              CalibrationFault::XNotPositive);
}

TEST(TwoPointCalibration, NearestFormOfAnAxisCalibrationHitsTheAxisPoints)
{
    const AxisPoints p = PointsOn(Chart{0.7, 0}, false);
    std::vector<wxRealPoint> screen, real;
    Calibration::NearestTwoPoint(p, screen, real);
    const Calibration c = Calibration::TwoPoint(screen, real, AxisScale::Linear, AxisScale::Linear);
    // The other coordinate is passed as 0 because a two-point calibration takes x from the pixel's
    // x alone. That is why only the axis points are expected to fit: on this chart the pixel of
    // (1, 10) is shifted by about 4.3 pixels and would read as x = 1.1.
    EXPECT_NEAR(c.ToReal(p.x1.x, 0).x, p.valueX1, 1e-9);
    EXPECT_NEAR(c.ToReal(p.x2.x, 0).x, p.valueX2, 1e-9);
    EXPECT_NEAR(c.ToReal(0, p.y1.y).y, p.valueY1, 1e-9);
    EXPECT_NEAR(c.ToReal(0, p.y2.y).y, p.valueY2, 1e-9);
}

// The rule of every calibration, over the picture as shown or, without one, over the box from
// (0, 0) to the calibration's points.
TEST(CalibrationRule, TheConversionMustStayFiniteOverThePicture)
{
    const Chart chart{3, 0};
    const struct Case {
        const char* name;
        // A std::function, since the axis cases capture the chart.
        std::function<void(CalibrationSettings&)> change;
        wxSize picture;
        CalibrationFault fault;
    } cases[] = {
        {"Defaults", [](CalibrationSettings&) {}, wxSize(), CalibrationFault::None},
        {"DefaultsOverALargePicture", [](CalibrationSettings&) {}, wxSize(4000, 3000), CalibrationFault::None},
        {"LargestNumberOnOnePoint",
         [](CalibrationSettings& s) {
             s.calibReal = {{0, 0}, {1e308, 1}};
         },
         wxSize(), CalibrationFault::None},
        {"PlusAndMinusTheLargestNumber",
         [](CalibrationSettings& s) {
             // Each value is finite, but their difference of 2e308 is beyond the largest double,
             // about 1.8e308.
             s.calibReal = {{1e308, 1}, {-1e308, 2}};
         },
         wxSize(), CalibrationFault::NotFinite},
        {"NotANumber", [](CalibrationSettings& s) { s.calibReal[0].y = std::nan(""); }, wxSize(),
         CalibrationFault::NotFinite},
        {"LogarithmicOverZero",
         [](CalibrationSettings& s) {
             // The logarithm of 0 is not finite either, yet the more exact fault must be the one
             // reported.
             s.xLog = true;
             s.calibReal = {{0, 1}, {5, 2}};
         },
         wxSize(), CalibrationFault::XNotPositive},
        // Ten decades a pixel: finite over the twenty pixels its points span, not over 400.
        {"SteepLogarithmicWithoutAPicture",
         [](CalibrationSettings& s) {
             s.yLog = true;
             s.calibScreen = {{10, 10}, {20, 20}};
             s.calibReal = {{1, 1}, {2, 1e100}};
         },
         wxSize(), CalibrationFault::None},
        {"SteepLogarithmicOverAPicture",
         [](CalibrationSettings& s) {
             // At y = 400 the exponent would be 10 * (400 - 10) = 3900, far past the 308 or so
             // that a double can hold.
             s.yLog = true;
             s.calibScreen = {{10, 10}, {20, 20}};
             s.calibReal = {{1, 1}, {2, 1e100}};
         },
         wxSize(400, 400), CalibrationFault::NotFinite},
        // 2.9 decades a pixel reach 1e299 across the picture, and beyond any number across it
        // turned by 45 degrees, which is wider.
        {"PictureAsItStands",
         [](CalibrationSettings& s) {
             s.xLog = true;
             s.calibScreen = {{0, 0}, {100, 100}};
             s.calibReal = {{1, 1}, {1e290, 2}};
         },
         wxSize(102, 102), CalibrationFault::None},
        {"PictureTurned",
         [](CalibrationSettings& s) {
             // Turned by 45 degrees, 102 pixels become about 144 across, and 144 * 2.9 is some 418
             // decades.
             s.angle = 45;
             s.xLog = true;
             s.calibScreen = {{0, 0}, {100, 100}};
             s.calibReal = {{1, 1}, {1e290, 2}};
         },
         wxSize(102, 102), CalibrationFault::NotFinite},
        {"WaitingForItsPoints",
         [](CalibrationSettings& s) {
             // With a single real value there is no conversion to judge yet, so an unfinished
             // calibration is not a fault, however large the value.
             s.calibReal = {{1e308, 1}};
         },
         wxSize(), CalibrationFault::None},
        {"AxisKind",
         [&](CalibrationSettings& s) {
             s.axisKind = true;
             s.axisPoints = PointsOn(chart, false);
         },
         wxSize(800, 600), CalibrationFault::None},
        {"AxisKindTooWide",
         [&](CalibrationSettings& s) {
             s.axisKind = true;
             s.axisPoints = PointsOn(chart, false);
             // The two values differ and are finite, so only their overflowing difference can be
             // the fault.
             s.axisPoints.valueX1 = -1e308;
             s.axisPoints.valueX2 = 1e308;
         },
         wxSize(), CalibrationFault::NotFinite},
        {"AxisKindWithItsOwnFault",
         [&](CalibrationSettings& s) {
             s.axisKind = true;
             s.axisPoints = PointsOn(chart, false);
             s.axisPoints.x2 = s.axisPoints.x1;
         },
         wxSize(), CalibrationFault::XSamePlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from default settings each time, so no case inherits another's change; the
        // "Defaults" cases show that this start is itself valid.
        CalibrationSettings s;
        c.change(s);
        EXPECT_EQ(CheckCalibration(s, c.picture), c.fault);
    }
    // Checked here because the table of axis faults above has no NotFinite case.
    EXPECT_FALSE(DescribeCalibrationFault(CalibrationFault::NotFinite).empty());
}

} // namespace
