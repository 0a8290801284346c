// The magnifier: a second view of the canvas's drawing beside the mouse.
#include <wx/popupwin.h>

#include "canvas/magnifier.h"
#include "guitest.h"

namespace {

class MagnifierTest : public FrameTest
{
protected:
    // A marker package with one point, no calibration marks, a picture to draw it on.
    void OnePoint(const wxRealPoint& p)
    {
        wxImage picture(300, 200);
        picture.SetRGB(wxRect(0, 0, 300, 200), 230, 230, 230);
        picture.SetRGB(wxRect(100, 60, 20, 10), 20, 40, 200);
        DataPackage package;
        package.dataType = PointsData;
        package.groupColour = wxColour(0, 0, 0);
        package.markerColour = wxColour(250, 0, 0);
        package.screenPoints = {p};
        CalibrationSettings settings;
        settings.calibScreen.clear();
        settings.calibReal.clear();
        Doc().Load({package}, settings, picture, wxString());
        TestState(Doc()).packages[0].selectedRows.clear();
        Announce(DocumentChange::Selection);
    }
    void MouseAt(double x, double y)
    {
        GUIPanelTestAccess::mouseX(*canvas) = x;
        GUIPanelTestAccess::mouseY(*canvas) = y;
    }
};

// The window goes beside the mouse, never under it, and inside the main window, changing sides
// near its edges.
TEST(MagnifierPlace, BesideTheMouseInsideTheBounds)
{
    const wxRect bounds(100, 50, 1000, 700);
    const wxSize size(Magnifier::kSize, Magnifier::kSize);
    struct Case {
        wxPoint mouse;
        bool left, above; // where the window should lie
    };
    const Case cases[] = {
        {wxPoint(500, 300), false, false}, // room right and below
        {wxPoint(1050, 300), true, false}, // near the right edge
        {wxPoint(500, 700), false, true},  // near the bottom
        {wxPoint(1080, 720), true, true},  // the corner
        {wxPoint(110, 60), false, false},  // the top-left corner
    };
    for (const Case& c : cases) {
        const wxRect placed(Magnifier::PlaceBeside(c.mouse, bounds, size), size);
        EXPECT_FALSE(placed.Contains(c.mouse)) << c.mouse.x << "," << c.mouse.y;
        EXPECT_TRUE(bounds.Contains(placed)) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(placed.GetRight() < c.mouse.x, c.left) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(placed.GetBottom() < c.mouse.y, c.above) << c.mouse.x << "," << c.mouse.y;
    }
}

// One drawing routine, two views: the magnifier shows what the canvas itself shows at its zoom
// times the factor, with the middle of the pixel under the mouse in its middle.
TEST_F(MagnifierTest, ShowsTheCanvasDrawingEnlargedAroundTheMouse)
{
    OnePoint(wxRealPoint(110, 65));
    for (const int factor : {2, 4, 8}) {
        canvas->SetMagnifierFactor(factor);
        MouseAt(108, 64);
        const wxSize size(Magnifier::kSize, Magnifier::kSize);
        const wxImage magnified = canvas->RenderMagnified(size, factor).ConvertToImage();
        const double zoom = canvas->GetZoom() * factor;
        GUIPanelTestAccess::zoom(*canvas) = zoom;
        const wxPoint scroll(static_cast<int>(std::lround(108.5 * zoom - size.x / 2.0)),
                             static_cast<int>(std::lround(64.5 * zoom - size.y / 2.0)));
        canvas->Refresh();
        const wxImage view = GUIPanelTestAccess::RenderFrame(*canvas, size, scroll, true);
        GUIPanelTestAccess::zoom(*canvas) = zoom / factor;
        canvas->Refresh();
        ASSERT_EQ(magnified.GetSize(), view.GetSize());
        EXPECT_TRUE(std::equal(magnified.GetData(), magnified.GetData() + size.x * size.y * 3, view.GetData()))
            << "factor " << factor;
        // The marker's red centre lies (1.5 image pixels right, 1 below the mouse) where it should.
        const int x = static_cast<int>(size.x / 2 + 2 * factor), y = static_cast<int>(size.y / 2 + 1 * factor);
        EXPECT_GT(magnified.GetRed(x, y), 200) << "factor " << factor;
        EXPECT_LT(magnified.GetGreen(x, y), 60) << "factor " << factor;
    }
}

// On and off from the menu, the tool and the key M; it shows while a calibration waits for its
// clicks whatever the choice.
TEST_F(MagnifierTest, FollowsTheChoiceAndShowsWhileCalibrating)
{
    frame->Show();
    Pump();
    OnePoint(wxRealPoint(110, 65));
    const auto moveOver = [&] {
        wxMouseEvent move(wxEVT_MOTION);
        move.SetPosition(wxPoint(60, 50));
        GUIPanelTestAccess::Motion(*canvas, move);
    };
    moveOver();
    EXPECT_FALSE(canvas->IsMagnifierShown());

    {
        FrameTestAccess::menuMagnifier(*frame)->Check(true);
        wxCommandEvent check(wxEVT_COMMAND_MENU_SELECTED, FrameTestAccess::menuMagnifier(*frame)->GetId());
        check.SetInt(1);
        frame->GetEventHandler()->ProcessEvent(check);
    }
    EXPECT_TRUE(canvas->IsMagnifierOn());
    moveOver();
    EXPECT_TRUE(canvas->IsMagnifierShown());

    // The key M on the canvas turns it off again, and the menu says so.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'M';
    canvas->GetEventHandler()->ProcessEvent(key);
    EXPECT_FALSE(canvas->IsMagnifierOn());
    EXPECT_FALSE(canvas->IsMagnifierShown());
    EXPECT_FALSE(FrameTestAccess::menuMagnifier(*frame)->IsChecked());

    // A calibration waiting for its picks shows it; giving the calibration up hides it.
    TestState(Doc()).settings = CalibrationSettings();
    DocumentTestAccess::calibrating(Doc()) = true;
    Announce(DocumentChange::Calibration);
    moveOver();
    EXPECT_TRUE(canvas->IsMagnifierShown());
    DocumentTestAccess::calibrating(Doc()) = false;
    Announce(DocumentChange::Calibration);
    EXPECT_FALSE(canvas->IsMagnifierShown());
}

} // namespace
