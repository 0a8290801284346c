// Precise picking on the real window: snapped picks, Shift, the margin beside the picture, the
// paint on the middle of the picked pixel, zoom at the mouse, wheel and pan, moving points by
// keys and by dragging. Events are handed to the handlers directly.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <wx/config.h>
#include <wx/fileconf.h>

#include "guitest.h"
#include "core/numbers.h"
#include "snapcharts.h"

namespace {

class Precise : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        frame->SetClientSize(900, 650);
        Pump();
    }

    // A 300 x 200 picture with markers at (50.3, 40.6) and (150.7, 120.2), as the canvas's picture
    // (white as its mask colour, as Import Image gives it).
    void ShowChart(int width = 300, int height = 200)
    {
        snapcharts::Picture picture(width, height);
        picture.Disc(50.3, 40.6, 8, snapcharts::kBlack);
        picture.Disc(150.7, 120.2, 8, snapcharts::kBlue);
        wxImage image = picture.Image();
        image.SetMaskColour(255, 255, 255);
        Doc().SetPicture(image, "chart.png");
        Doc().ClearHistory();
        canvas->Scroll(0, 0);
    }
    // A package "p", selected, and Pick Mode on as its button gives it.
    void PickMode()
    {
        Doc().AddPackage("p");
        wxToggleButton* button = FrameTestAccess::pickModeButton(*frame);
        button->SetValue(true);
        SendCommand(button, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, -1, true);
    }
    void Mouse(wxEventType type, int x, int y, bool shift = false, bool control = false, bool left = false)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.SetShiftDown(shift);
        event.SetControlDown(control);
        event.m_leftDown = left;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    void ClickAt(int x, int y, bool shift = false)
    {
        MoveTo(x, y);
        Mouse(wxEVT_LEFT_UP, x, y, shift);
    }
    void Wheel(int x, int y, int rotation, bool control, bool shift)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_x = x;
        event.m_y = y;
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
        event.SetControlDown(control);
        event.SetShiftDown(shift);
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    void Key(int code, bool shift = false, bool control = false)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetShiftDown(shift);
        event.SetControlDown(control);
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    wxPoint Scrolled() const
    {
        int sx = 0, sy = 0;
        canvas->CalcUnscrolledPosition(0, 0, &sx, &sy);
        return wxPoint(sx, sy);
    }
    const std::vector<wxRealPoint>& Points() { return TestState(Doc()).packages[0].screenPoints; }
};

} // namespace

TEST_F(Precise, PicksSnapToTheMarkerUnlessShiftOrSnappingIsOff)
{
    ShowChart();
    PickMode();
    ASSERT_TRUE(FrameTestAccess::menuSnapToFeature(*frame)->IsChecked());
    ClickAt(52, 38);
    ASSERT_EQ(Points().size(), 1u);
    EXPECT_NEAR(Points()[0].x, 50.3, 0.05);
    EXPECT_NEAR(Points()[0].y, 40.6, 0.05);
    // Another place on the same marker snaps to the same centre: the repeat check sees it.
    ClickAt(49, 42);
    EXPECT_EQ(Points().size(), 1u);

    ClickAt(148, 122, true);
    ASSERT_EQ(Points().size(), 2u);
    EXPECT_EQ(Points()[1], wxRealPoint(148, 122));

    wxMenuItem* snap = FrameTestAccess::menuSnapToFeature(*frame);
    snap->Check(false);
    wxCommandEvent off(wxEVT_COMMAND_MENU_SELECTED, snap->GetId());
    off.SetInt(0);
    frame->ProcessWindowEvent(off);
    EXPECT_FALSE(canvas->IsSnapToFeature());
    ClickAt(152, 118);
    ASSERT_EQ(Points().size(), 3u);
    EXPECT_EQ(Points()[2], wxRealPoint(152, 118));
}

TEST_F(Precise, CalibrationPicksSnapToo)
{
    ShowChart();
    GUIPanelTestAccess::calibrating(*canvas) = true;
    GUIPanelTestAccess::calibCount(*canvas) = 0;
    TestState(Doc()).settings.calibScreen.clear();
    TestState(Doc()).settings.calibReal.clear();
    // The canvas hears of the calibration waiting, as from BeginCalibration.
    Announce(DocumentChange::Calibration);
    ClickAt(48, 43);
    ASSERT_EQ(TestState(Doc()).settings.calibScreen.size(), 1u);
    EXPECT_NEAR(TestState(Doc()).settings.calibScreen[0].x, 50.3, 0.05);
    EXPECT_NEAR(TestState(Doc()).settings.calibScreen[0].y, 40.6, 0.05);
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "Click calibration point 2 of 2");
    GUIPanelTestAccess::calibrating(*canvas) = false;
    Announce(DocumentChange::Calibration);
}

TEST_F(Precise, AClickBesideOrBelowThePictureAddsNothing)
{
    ShowChart();
    PickMode();
    // The shown bitmap is 301 x 201 pixels (the turn at angle 0 keeps a pixel more on each axis).
    ASSERT_EQ(canvas->GetBitmap().GetSize(), wxSize(301, 201));
    for (const wxPoint& at : {wxPoint(301, 50), wxPoint(50, 201), wxPoint(500, 400)}) {
        ClickAt(at.x, at.y, true);
        EXPECT_TRUE(Points().empty()) << at.x << "," << at.y;
    }
    ClickAt(300, 200, true);
    EXPECT_EQ(Points().size(), 1u);
}

// A pick on the middle of a zoomed image pixel names that pixel, and the point is drawn on the
// middle of it: the marker's ink is centred on the window pixels of image pixel 60.
TEST_F(Precise, APickIsDrawnOnTheMiddleOfThePixelItNames)
{
    for (int steps : {0, 2, 4}) {
        SCOPED_TRACE(steps);
        DataPackage package;
        package.dataType = PointsData;
        package.groupColour = package.markerColour = wxColour(0, 0, 0);
        package.screenPoints = {wxRealPoint(60, 40)};
        Doc().Load({package}, CalibrationSettings(), wxImage(), wxString());
        TestState(Doc()).packages[0].selectedRows.clear();
        double zoom = 1;
        for (int i = 0; i < steps; ++i) zoom *= 1.4;
        GUIPanelTestAccess::zoom(*canvas) = zoom;
        const wxImage frameImage = GUIPanelTestAccess::RenderFrame(*canvas, wxSize(800, 500), wxPoint(0, 0), false);
        double sum = 0, weight = 0;
        for (int y = 0; y < frameImage.GetHeight(); ++y)
            for (int x = 0; x < 300 * zoom && x < frameImage.GetWidth(); ++x) {
                const double ink = 255 - frameImage.GetRed(x, y);
                sum += ink * (x + 0.5); // the middle of device pixel x
                weight += ink;
            }
        ASSERT_GT(weight, 0);
        // Image pixel 60 covers device [60 z, 61 z); its middle is 60.5 z (within the paint's
        // quarter pixel).
        EXPECT_NEAR(sum / weight, 60.5 * zoom, 0.25);
        // The window pixel there names image position 60 again.
        canvas->Scroll(0, 0);
        const wxRealPoint named = canvas->WindowToImage(wxPoint(static_cast<int>(60.5 * zoom), 10));
        EXPECT_NEAR(named.x, 60, 0.5 / zoom + 1e-9);
    }
}

TEST_F(Precise, CtrlWheelZoomsAtTheMouseAndZoomButtonsAtTheMiddle)
{
    ShowChart(1500, 1200);
    const wxPoint at(200, 150);
    const wxRealPoint before = canvas->WindowToImage(at);
    Wheel(at.x, at.y, 120, true, false);
    EXPECT_NEAR(canvas->GetZoom(), 1.4, 1e-12);
    wxRealPoint after = canvas->WindowToImage(at);
    EXPECT_NEAR(after.x, before.x, 0.5 / canvas->GetZoom());
    EXPECT_NEAR(after.y, before.y, 0.5 / canvas->GetZoom());
    Wheel(at.x, at.y, 120, true, false);
    Wheel(at.x, at.y, 120, true, false);
    after = canvas->WindowToImage(at);
    EXPECT_NEAR(canvas->GetZoom(), 1.4 * 1.4 * 1.4, 1e-12);
    EXPECT_NEAR(after.x, before.x, 0.5 / canvas->GetZoom());
    EXPECT_NEAR(after.y, before.y, 0.5 / canvas->GetZoom());
    Wheel(at.x, at.y, -120, true, false);
    EXPECT_NEAR(canvas->GetZoom(), 1.4 * 1.4, 1e-12);

    // Zoom In keeps the image point at the middle of the view.
    const wxSize client = canvas->GetClientSize();
    const wxPoint middle(client.x / 2, client.y / 2);
    const wxRealPoint centre = canvas->WindowToImage(middle);
    SendCommand(FrameTestAccess::zoomInButton(*frame), wxEVT_COMMAND_BUTTON_CLICKED);
    EXPECT_NEAR(canvas->WindowToImage(middle).x, centre.x, 0.5 / canvas->GetZoom());
    EXPECT_NEAR(canvas->WindowToImage(middle).y, centre.y, 0.5 / canvas->GetZoom());
    SendMenu(frame, FrameTestAccess::menuZoomOut(*frame)->GetId());
    EXPECT_NEAR(canvas->GetZoom(), 1.4 * 1.4, 1e-12);
    EXPECT_NEAR(canvas->WindowToImage(middle).x, centre.x, 0.5 / canvas->GetZoom());

    // Fit Picture: the largest step at which the whole picture fits.
    SendMenu(frame, FrameTestAccess::menuFitPicture(*frame)->GetId());
    const double zoom = canvas->GetZoom();
    EXPECT_LT(zoom, 1.0);
    EXPECT_LE(1501 * zoom, client.x);
    EXPECT_LE(1201 * zoom, client.y);
    EXPECT_TRUE(1501 * zoom * 1.4 > client.x || 1201 * zoom * 1.4 > client.y);
    EXPECT_EQ(Scrolled(), wxPoint(0, 0));
}

TEST_F(Precise, WheelScrollsAndTheMiddleButtonPans)
{
    ShowChart(1500, 1200);
    for (int i = 0; i < 4; ++i) canvas->ZoomIn();
    canvas->Scroll(200, 200);
    Wheel(100, 100, -120, false, false);
    EXPECT_EQ(Scrolled(), wxPoint(200, 240));
    Wheel(100, 100, 120, false, true);
    EXPECT_EQ(Scrolled(), wxPoint(160, 240));

    Mouse(wxEVT_MIDDLE_DOWN, 300, 300);
    Mouse(wxEVT_MOTION, 280, 270);
    Mouse(wxEVT_MIDDLE_UP, 280, 270);
    EXPECT_EQ(Scrolled(), wxPoint(180, 270));
    EXPECT_FALSE(canvas->HasCapture());
}

TEST_F(Precise, ArrowKeysMoveTheSelectedPointsAndARunIsOneStep)
{
    ShowChart();
    PickMode();
    ClickAt(100, 100, true);
    ASSERT_EQ(Points().size(), 1u);
    Doc().EndEditRun();
    Key(WXK_RIGHT);
    Key(WXK_DOWN, true);
    Key(WXK_LEFT, false, true);
    EXPECT_NEAR(Points()[0].x, 100.9, 1e-9);
    EXPECT_NEAR(Points()[0].y, 110, 1e-9);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), "100.90");
    EXPECT_EQ(FrameTestAccess::menuUndo(*frame)->GetItemLabelText(), "Undo Move Point");
    SendMenu(frame, FrameTestAccess::menuUndo(*frame)->GetId());
    EXPECT_EQ(Points()[0], wxRealPoint(100, 100));
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), "100.00");
}

TEST_F(Precise, DraggingAPointMovesItLiveAndSnapsOnRelease)
{
    ShowChart();
    PickMode();
    ClickAt(120, 60, true);
    ClickAt(200, 150, true);
    ASSERT_EQ(Points().size(), 2u);
    wxToggleButton* button = FrameTestAccess::pickModeButton(*frame);
    button->SetValue(false);
    SendCommand(button, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, -1, false);

    // A press within the first point's marker, a drag towards the first marker of the picture.
    Mouse(wxEVT_LEFT_DOWN, 122, 61, false, false, true);
    EXPECT_TRUE(canvas->HasCapture());
    Mouse(wxEVT_MOTION, 90, 50, false, false, true);
    EXPECT_EQ(Points()[0], wxRealPoint(90, 50));
    // The dragged point is the selection; the grid follows as the point moves.
    EXPECT_EQ(TestState(Doc()).packages[0].selectedRows, std::vector<int>{0});
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), "90.00");
    Mouse(wxEVT_MOTION, 53, 42, false, false, true);
    Mouse(wxEVT_LEFT_UP, 53, 42);
    EXPECT_FALSE(canvas->HasCapture());
    EXPECT_NEAR(Points()[0].x, 50.3, 0.05);
    EXPECT_NEAR(Points()[0].y, 40.6, 0.05);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), FormatNumber(Points()[0].x, 2));
    // One drag, one step.
    SendMenu(frame, FrameTestAccess::menuUndo(*frame)->GetId());
    EXPECT_EQ(Points()[0], wxRealPoint(120, 60));
}

TEST_F(Precise, AClickOnAPointSelectsItAloneAndCtrlAddsIt)
{
    ShowChart();
    PickMode();
    ClickAt(120, 60, true);
    ClickAt(200, 150, true);
    ClickAt(250, 30, true);
    wxToggleButton* button = FrameTestAccess::pickModeButton(*frame);
    button->SetValue(false);
    SendCommand(button, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, -1, false);

    Mouse(wxEVT_LEFT_DOWN, 121, 59, false, false, true);
    Mouse(wxEVT_LEFT_UP, 121, 59);
    EXPECT_EQ(TestState(Doc()).packages[0].selectedRows, std::vector<int>{0});
    Mouse(wxEVT_LEFT_DOWN, 250, 31, false, true, true);
    Mouse(wxEVT_LEFT_UP, 250, 31, false, true);
    EXPECT_EQ(TestState(Doc()).packages[0].selectedRows, (std::vector<int>{0, 2}));
    const wxArrayInt rows = frame->m_dataGrid->GetSelectedRows();
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), (std::vector<int>{0, 2}));
    // Nothing moved, nothing to take back but the picks.
    EXPECT_EQ(FrameTestAccess::menuUndo(*frame)->GetItemLabelText(), "Undo Pick Point");
    EXPECT_EQ(Points()[0], wxRealPoint(120, 60));
}

TEST_F(Precise, SnapToFeatureIsRememberedForTheNextStart)
{
    TempDir dir;
    std::unique_ptr<wxFileConfig> config(
        new wxFileConfig("tolvek-test", wxEmptyString, dir.File("config.ini"), wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
    wxConfigBase::Set(config.get());
    {
        TolvekDigitizerFrame* first = new TolvekDigitizerFrame(nullptr);
        EXPECT_TRUE(first->m_canvas->IsSnapToFeature());
        wxMenuItem* item = FrameTestAccess::menuSnapToFeature(*first);
        wxCommandEvent off(wxEVT_COMMAND_MENU_SELECTED, item->GetId());
        off.SetInt(0);
        first->ProcessWindowEvent(off);
        first->Destroy();
        Pump();
    }
    TolvekDigitizerFrame* second = new TolvekDigitizerFrame(nullptr);
    EXPECT_FALSE(second->m_canvas->IsSnapToFeature());
    EXPECT_FALSE(FrameTestAccess::menuSnapToFeature(*second)->IsChecked());
    second->Destroy();
    Pump();
    wxConfigBase::Set(nullptr);
    EXPECT_TRUE(wxFileExists(dir.File("config.ini")));
}
