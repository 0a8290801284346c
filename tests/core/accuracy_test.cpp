// The calibration against the truth: charts of known data on turned and sheared scans, every
// true pixel converted and the value it gives put back on the scan. The axis calibration must
// stay within 0.05 image pixel; the two-point figures are printed beside it.
#include <gtest/gtest.h>

#include <cstdio>

#include "examples/accuracy.h"

namespace {

TEST(CalibrationAccuracy, AxisPointsConvertCrookedScansWithinFiveHundredthsOfAPixel)
{
    std::printf("%-12s %-24s %14s %14s\n", "chart", "scan", "axis px", "two-point px");
    double worstAxis = 0, worstTwoPoint = 0;
    for (const examples::Chart& chart : examples::AccuracyCharts())
        for (const examples::Crook& crook : examples::Crooks()) {
            const double axis = examples::LargestErrorPixels(chart, crook, examples::AxisCalibrationOf(chart, crook));
            const double two =
                examples::LargestErrorPixels(chart, crook, examples::TwoPointCalibrationOf(chart, crook));
            std::printf("%-12s %-24s %14.2e %14.2f\n", chart.name.ToStdString().c_str(), crook.name, axis, two);
            EXPECT_LT(axis, 0.05) << chart.name << ", " << crook.name;
            worstAxis = std::max(worstAxis, axis);
            worstTwoPoint = std::max(worstTwoPoint, two);
        }
    // The two-point calibration, exact only on an upright scan, is pixels off on these.
    EXPECT_GT(worstTwoPoint, 5.0);
    std::printf("worst: axis %.2e px, two-point %.2f px\n", worstAxis, worstTwoPoint);
}

TEST(CalibrationAccuracy, OnAnUprightScanBothKindsAreExact)
{
    const examples::Crook upright{"upright", 0, 0};
    for (const examples::Chart& chart : examples::AccuracyCharts()) {
        EXPECT_LT(examples::LargestErrorPixels(chart, upright, examples::AxisCalibrationOf(chart, upright)), 1e-6);
        EXPECT_LT(examples::LargestErrorPixels(chart, upright, examples::TwoPointCalibrationOf(chart, upright)), 1e-6);
    }
}

} // namespace
