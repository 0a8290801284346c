/*
 * Checks how a screen position becomes a real one from two calibration points, with each axis
 * linear or logarithmic on its own. A table of cases runs ScreenToReal through one parameterised
 * test, covering identity, extrapolation and coinciding screen points. Plain tests then pin the
 * edge behaviour: equal or NaN screen values in Interpolate, too few calibration points, and zero
 * or negative values on a logarithmic axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/conversion.h"

namespace {

struct ConversionCase {
    const char* name;
    // Entry i of screen and entry i of real describe the same calibration point.
    std::vector<wxRealPoint> screen;
    std::vector<wxRealPoint> real;
    bool xLog, yLog;
    wxRealPoint position;
    wxRealPoint expected;
};

class ScreenToRealTest : public testing::TestWithParam<ConversionCase>
{ };

TEST_P(ScreenToRealTest, ConvertsEachAxisOnItsOwn)
{
    const ConversionCase& c = GetParam();
    const wxRealPoint result = ScreenToReal(c.position.x, c.position.y, c.screen, c.real, c.xLog, c.yLog);
    // Relative tolerance: the logarithmic form goes through log10 and pow.
    EXPECT_NEAR(result.x, c.expected.x, 1e-9 * std::max(1.0, std::fabs(c.expected.x)));
    // The floor of 1.0 keeps a tolerance of 1e-9 where zero is expected; at 1e6 it grows to 1e-3.
    EXPECT_NEAR(result.y, c.expected.y, 1e-9 * std::max(1.0, std::fabs(c.expected.y)));
}

const std::vector<wxRealPoint> kDefault = {wxRealPoint(10, 10), wxRealPoint(100, 100)};
const std::vector<wxRealPoint> kScreen = {wxRealPoint(0, 0), wxRealPoint(100, 200)};
// With kScreen, position (50, 50) gives x = 10 + 50/100 * 10 = 15 and y = 0 + 50/200 * 1 = 0.25.
const std::vector<wxRealPoint> kReal = {wxRealPoint(10, 0), wxRealPoint(20, 1)};
const std::vector<wxRealPoint> kLogScreen = {wxRealPoint(0, 0), wxRealPoint(300, 100)};
// X covers three decades in 300 pixels of kLogScreen, so every 100 pixels multiply by 10 and x =
// -100 gives 0.1.
const std::vector<wxRealPoint> kLogReal = {wxRealPoint(1, 1), wxRealPoint(1000, 100)};
// There is no span on either axis, so the interpolation yields 0, which a logarithmic axis turns
// into 10 to the power 0, that is 1.
const std::vector<wxRealPoint> kFlatScreen = {wxRealPoint(40, 40), wxRealPoint(40, 40)};

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenToRealTest,
    testing::Values(
        ConversionCase{"DefaultIsIdentity", kDefault, kDefault, false, false, {123.5, 45.25}, {123.5, 45.25}},
        ConversionCase{"DefaultIsIdentityOutside", kDefault, kDefault, false, false, {-7, 1e6}, {-7, 1e6}},
        ConversionCase{"Linear", kScreen, kReal, false, false, {50, 50}, {15, 0.25}},
        ConversionCase{"LinearExtrapolates", kScreen, kReal, false, false, {150, -100}, {25, -0.5}},
        ConversionCase{"LogXTenth", kLogScreen, kLogReal, true, false, {100, 50}, {10, 50.5}},
        ConversionCase{"LogXHundred", kLogScreen, kLogReal, true, false, {200, 0}, {100, 1}},
        ConversionCase{"LogXAtSecondPoint", kLogScreen, kLogReal, true, false, {300, 100}, {1000, 100}},
        ConversionCase{"LogYHalfway", kLogScreen, kLogReal, false, true, {150, 50}, {500.5, 10}},
        ConversionCase{"LogBothExtrapolate", kLogScreen, kLogReal, true, true, {-100, 200}, {0.1, 10000}},
        ConversionCase{"EqualScreenGivesZero", kFlatScreen, kReal, false, false, {12, 99}, {0, 0}},
        ConversionCase{"EqualScreenOnLogAxisGivesOne", kFlatScreen, kLogReal, true, true, {12, 99}, {1, 1}}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(Interpolate, EqualScreenValuesGiveZeroAndNaNCountsAsUnequal)
{
    EXPECT_EQ(Interpolate(5, 3, 3, 10, 20), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares unequal even to itself, so the equal-values case does not catch it and the
    // arithmetic carries it through.
    EXPECT_TRUE(std::isnan(Interpolate(5, nan, nan, 10, 20)));
    EXPECT_DOUBLE_EQ(Interpolate(3, 1, 5, 0, 8), 4);
}

TEST(ScreenToReal, FewerThanTwoCalibrationPointsGiveNaN)
{
    const std::vector<wxRealPoint> one = {wxRealPoint(5, 5)};
    const std::vector<wxRealPoint> none;
    for (const std::vector<wxRealPoint>* points : {&one, &none}) {
        const wxRealPoint result = ScreenToReal(5, 5, *points, *points, false, true);
        EXPECT_TRUE(std::isnan(result.x));
        EXPECT_TRUE(std::isnan(result.y));
    }
}

TEST(ScreenToReal, ZeroOrNegativeOnALogAxisIsPassedThrough)
{
    // No check on a logarithmic axis: log10(0) is -inf, log10(-1) NaN, and the results follow.
    const std::vector<wxRealPoint> screen = {wxRealPoint(0, 0), wxRealPoint(100, 100)};
    // At 50 the x axis computes -inf + 0.5 * (2 + inf), which is NaN; at -50 both terms are -inf,
    // so the power gives 0.
    const std::vector<wxRealPoint> real = {wxRealPoint(0, -1), wxRealPoint(100, 100)};
    const wxRealPoint between = ScreenToReal(50, 50, screen, real, true, true);
    EXPECT_TRUE(std::isnan(between.x)); // -inf + inf
    EXPECT_TRUE(std::isnan(between.y));
    const wxRealPoint before = ScreenToReal(-50, -50, screen, real, true, true);
    EXPECT_EQ(before.x, 0); // 10 to the power -inf
    EXPECT_TRUE(std::isnan(before.y));
}

} // namespace
