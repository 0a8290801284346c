// Where the canvas draws a point: on the nearest quarter of a device pixel, at every zoom.
#include <gtest/gtest.h>

#include <cmath>

#include "guitest.h"

namespace {

class DrawnPlaces : public FrameTest
{
protected:
    // The plain paint of one marker (no lines) at image position p, on white.
    wxImage Marker(const wxRealPoint& p)
    {
        DataPackage package;
        package.dataType = PointsData;
        package.groupColour = wxColour(0, 0, 0);
        package.markerColour = wxColour(0, 0, 0);
        package.screenPoints = {p};
        canvas->GetDocument().Load({package}, CalibrationSettings(), wxImage(), wxString());
        TestState(*canvas).packages[0].selectedRows.clear();
        return GUIPanelTestAccess::RenderFrame(*canvas, wxSize(160, 120), wxPoint(0, 0), false);
    }
    // The centre of the marker's ink (darkness-weighted), in device pixels along x.
    static double InkX(const wxImage& image)
    {
        double sum = 0, weight = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const double ink = 255 - image.GetRed(x, y);
                sum += ink * x;
                weight += ink;
            }
        return weight > 0 ? sum / weight : -1;
    }
    static bool Same(const wxImage& a, const wxImage& b)
    {
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    }
};

} // namespace

TEST_F(DrawnPlaces, PointsInOneQuarterOfADevicePixelLookTheSameAndTheNextQuarterMovesByAQuarter)
{
    for (const int zoomSteps : {0, 2, -1}) {
        SCOPED_TRACE(zoomSteps);
        // The calibration marks stay out of the way, at their default places far from x 60.
        Marker(wxRealPoint(60, 40));
        for (int i = 0; i < zoomSteps; ++i)
            canvas->ZoomIn();
        for (int i = 0; i < -zoomSteps; ++i)
            canvas->ZoomOut();
        const double zoom = canvas->GetZoom();
        // Device x = 60.25 * zoom after rounding; points within an eighth of a device pixel of it.
        const double quarter = std::round(60.3 * zoom * 4) / 4;
        const wxImage here = Marker(wxRealPoint(quarter / zoom, 40));
        EXPECT_TRUE(Same(Marker(wxRealPoint((quarter + 0.1) / zoom, 40)), here));
        EXPECT_TRUE(Same(Marker(wxRealPoint((quarter - 0.1) / zoom, 40)), here));
        const wxImage next = Marker(wxRealPoint((quarter + 0.25) / zoom, 40));
        EXPECT_FALSE(Same(next, here));
        EXPECT_NEAR(InkX(next) - InkX(here), 0.25, 0.05);
        canvas->Reset();
    }
}
