// Snapping against the truth: charts drawn from known data (markers of 4 to 10 pixels, curves of
// 1 to 3 pixels, anti-aliased, over a light grid; also through JPEG at quality 75), picks at the
// true place plus a random offset of up to 3 pixels. The errors are printed in image pixels
// beside what whole-pixel clicks at the true places give (tolvek-snap-bench prints them too).
#include <gtest/gtest.h>

#include "snapcharts.h"

namespace {

TEST(SnapAccuracy, DrawnCharts)
{
    const snapcharts::Figures f = snapcharts::MeasureAccuracy(false);
    snapcharts::PrintAccuracy("drawn", f);
    EXPECT_LE(f.markerRms, 0.1);
    EXPECT_LE(f.lineRms, 0.2);
    EXPECT_EQ(f.wrongFeature, 0);
    EXPECT_EQ(f.unsnapped, 0);
}

TEST(SnapAccuracy, ChartsThroughJpeg)
{
    const snapcharts::Figures f = snapcharts::MeasureAccuracy(true);
    snapcharts::PrintAccuracy("JPEG q75", f);
    EXPECT_LE(f.markerRms, 0.2);
    EXPECT_LE(f.lineRms, 0.2);
    EXPECT_EQ(f.wrongFeature, 0);
    EXPECT_EQ(f.unsnapped, 0);
}

} // namespace
