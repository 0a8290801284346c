// The main window's keys wherever the focus is, the data grid's Delete, the Decimal control left
// after typing, wide numbers in the grids, and the status bar's next-step hints.
#include <gtest/gtest.h>

#include <wx/spinctrl.h>

#include "core/numbers.h"
#include "gui/dialogs.h"
#include "guitest.h"

namespace {

// Shares two helpers: AddPoints fills the first package directly, and Press sends a key to the
// frame and tells whether the frame took it.
class Keys : public FrameTest
{
protected:
    // A package with points (10, 110), (20, 120), ... and their real values, shown in the grid.
    void AddPoints(int count)
    {
        // The points go into packages[0], so the project must have no package before the call. A
        // test that calls this repeatedly has to reset the document first.
        Doc().AddPackage("p");
        // This reference writes into the document's state behind its back, without any
        // notification. That is why the real values are recalculated and the grid is filled by
        // explicit calls afterwards.
        DataPackage& package = TestState(Doc()).packages[0];
        for (int i = 0; i < count; ++i)
            package.screenPoints.push_back(wxRealPoint(10.0 * (i + 1), 100 + 10.0 * (i + 1)));
        Doc().RecalculateRealPoints();
        frame->ShowPackageData(0);
    }
    // A key press as the window's key hook sees it first, with the focus on window.
    bool Press(wxWindow* focus, int code, int modifiers = wxMOD_NONE)
    {
        focus->SetFocus();
        // Lets the pending focus events be handled first, so that the frame sees the new focus
        // when the key arrives.
        Pump();
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        event.SetAltDown(modifiers & wxMOD_ALT);
        event.SetEventObject(focus);
        // False means that no handler took the key or that one skipped it, in which case it would
        // go on to the focused control. The tests rely on this result.
        return frame->ProcessWindowEvent(event);
    }
};

} // namespace

TEST_F(Keys, MenuItemsCarryTheStandardAccelerators)
{
    struct Case {
        const char* menu;
        const char* item;
        int flags;
        int key;
    };
    const Case cases[] = {
        {"&File", "New Project", wxACCEL_CTRL, 'N'},
        {"&File", "Open Project", wxACCEL_CTRL, 'O'},
        {"&File", "Save Project", wxACCEL_CTRL, 'S'},
        {"&File", "Save Project As", wxACCEL_CTRL | wxACCEL_SHIFT, 'S'},
        {"&Digitizer", "Import Image", wxACCEL_CTRL, 'I'},
        {"&Digitizer", "Export Data", wxACCEL_CTRL, 'E'},
        {"&View", "Zoom In", wxACCEL_CTRL, '+'},
        {"&View", "Zoom Out", wxACCEL_CTRL, '-'},
        {"&View", "Fit Picture", wxACCEL_CTRL, '0'},
    };
    wxMenuBar* bar = FrameTestAccess::menubar(*frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        wxMenuItem* item = bar->FindItem(bar->FindMenuItem(c.menu, c.item));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemLabelText(), c.item);
        // GetAccel returns a new object that the caller owns, hence the unique_ptr. An item
        // without an accelerator gives null, which the ASSERT catches before it is used.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        ASSERT_TRUE(accel);
        EXPECT_EQ(accel->GetFlags(), c.flags);
        EXPECT_EQ(accel->GetKeyCode(), c.key);
    }
    // Quit keeps Alt+F4 and has Ctrl+Q beside it; Zoom In has Ctrl+= beside Ctrl++.
    wxMenuItem* quit = bar->FindItem(ID_MENU_QUIT);
    // The count is an ASSERT because the next lines read element 0.
    ASSERT_EQ(quit->GetExtraAccels().size(), 1u);
    EXPECT_EQ(quit->GetExtraAccels()[0].GetKeyCode(), 'Q');
    EXPECT_EQ(quit->GetExtraAccels()[0].GetFlags(), wxACCEL_CTRL);
    ASSERT_EQ(FrameTestAccess::menuZoomIn(*frame)->GetExtraAccels().size(), 1u);
    EXPECT_EQ(FrameTestAccess::menuZoomIn(*frame)->GetExtraAccels()[0].GetKeyCode(), '=');
    // The View menu stands right after Edit, with Snap to Feature checked.
    EXPECT_EQ(bar->GetMenuLabel(2), "&View");
    EXPECT_TRUE(FrameTestAccess::menuSnapToFeature(*frame)->IsCheckable());
    EXPECT_TRUE(FrameTestAccess::menuSnapToFeature(*frame)->IsChecked());
}

TEST_F(Keys, AcceleratorsWorkWhileEitherGridHasTheFocus)
{
    wxImage picture(600, 400);
    picture.SetRGB(wxRect(0, 0, 600, 400), 255, 255, 255);
    picture.SetMaskColour(255, 255, 255);
    Doc().SetPicture(picture, "p.png");
    AddPoints(2);
    // A grid is made of several child windows and each can hold the focus, so the cells and the
    // row labels of the data grid are tried separately.
    for (wxWindow* focus : {static_cast<wxWindow*>(frame->m_dataGrid->GetGridWindow()),
                            static_cast<wxWindow*>(frame->m_dataGrid->GetGridRowLabelWindow()),
                            static_cast<wxWindow*>(FrameTestAccess::calibrationGrid(*frame)->GetGridWindow())}) {
        SCOPED_TRACE(focus->GetName().ToStdString());
        // Every round starts from zoom 1, as the expected values are absolute. One step is a
        // factor of 1.4: 1 goes to 1.4, then to 1.96, and back to 1.4.
        GUIPanelTestAccess::zoom(*canvas) = 1.0;
        EXPECT_TRUE(Press(focus, '=', wxMOD_CONTROL));
        EXPECT_NEAR(canvas->GetZoom(), 1.4, 1e-12);
        // Sent with Shift, because on many keyboards the plus sign can only be typed that way,
        // although the menu's accelerator lists Ctrl alone.
        EXPECT_TRUE(Press(focus, '+', wxMOD_CONTROL | wxMOD_SHIFT));
        EXPECT_NEAR(canvas->GetZoom(), 1.96, 1e-12);
        EXPECT_TRUE(Press(focus, '-', wxMOD_CONTROL));
        EXPECT_NEAR(canvas->GetZoom(), 1.4, 1e-12);
        // Import Image opens its file dialog.
        wxTEST_DIALOG(Press(focus, 'I', wxMOD_CONTROL), ExpectFileDialog(wxString(), wxID_CANCEL));
    }
    // Keys without an accelerator go on to the focused control.
    EXPECT_FALSE(Press(frame->m_dataGrid->GetGridWindow(), 'K', wxMOD_CONTROL));
}

TEST_F(Keys, DeleteInTheDataGridDeletesTheRowsItShowsSelectedWhereverItsFocusIs)
{
    struct Case {
        const char* name;
        int focus; // 0 cells, 1 row labels, 2 column labels
    };
    for (const Case& c : {Case{"cells", 0}, Case{"row labels", 1}, Case{"column labels", 2}}) {
        SCOPED_TRACE(c.name);
        // The previous round left three points in packages[0]; without the reset AddPoints would
        // add a second package but still fill the first.
        Doc().Reset();
        AddPoints(5);
        // Rows 1 and 3 selected by their row labels: the grid shows them, the document has not
        // heard of them.
        {
            // The blocker holds back both selection events until the end of this block. The
            // document therefore keeps its old selection, and Delete has to ask the grid which
            // rows are selected.
            wxEventBlocker blocker(frame->m_dataGrid, wxEVT_GRID_RANGE_SELECT);
            blocker.Block(wxEVT_GRID_SELECT_CELL);
            frame->m_dataGrid->SelectRow(1);
            // The second argument adds row 3 to the selection instead of replacing row 1.
            frame->m_dataGrid->SelectRow(3, true);
        }
        wxWindow* focus = c.focus == 0   ? frame->m_dataGrid->GetGridWindow()
                          : c.focus == 1 ? frame->m_dataGrid->GetGridRowLabelWindow()
                                         : frame->m_dataGrid->GetGridColLabelWindow();
        EXPECT_TRUE(Press(focus, WXK_DELETE));
        // Rows count from 0, so deleting 1 and 3 of the five leaves points 0, 2 and 4. A loop that
        // removed row 1 first and then used 3 unchanged would take the wrong one, and these values
        // would show it.
        const std::vector<wxRealPoint>& points = TestState(Doc()).packages[0].screenPoints;
        ASSERT_EQ(points.size(), 3u);
        EXPECT_EQ(points[0], wxRealPoint(10, 110));
        EXPECT_EQ(points[1], wxRealPoint(30, 130));
        EXPECT_EQ(points[2], wxRealPoint(50, 150));
        EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 3);
    }
}

TEST_F(Keys, ADecimalTypedAndLeftApplies)
{
    AddPoints(1);
    frame->m_decimalSpin->SetFocus();
    // Given as text, the way a user leaves it after typing without pressing Enter.
    frame->m_decimalSpin->SetValue("5");
    // Left with Tab or a click elsewhere: the control loses the focus.
    wxFocusEvent left(wxEVT_KILL_FOCUS, frame->m_decimalSpin->GetId());
    left.SetEventObject(frame->m_decimalSpin);
    frame->m_decimalSpin->ProcessWindowEvent(left);
    EXPECT_EQ(Doc().Settings().decimals, 5);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), "10.00000");
    EXPECT_EQ(FrameTestAccess::calibrationGrid(*frame)->GetCellValue(0, 0), "10.00000");
    // Left again unchanged: no further step.
    const wxString undo = FrameTestAccess::menuUndo(*frame)->GetItemLabelText();
    frame->m_decimalSpin->ProcessWindowEvent(left);
    SendMenu(frame, FrameTestAccess::menuUndo(*frame)->GetId());
    EXPECT_EQ(Doc().Settings().decimals, 2);
    EXPECT_EQ(undo, "Undo Decimal");
}

TEST_F(Keys, AtManyDecimalsTheColumnsAreAsWideAsTheirNumbers)
{
    Doc().AddPackage("p");
    DataPackage& package = TestState(Doc()).packages[0];
    package.screenPoints = {wxRealPoint(1000, -2500.5), wxRealPoint(3, 4)};
    // One screen unit is worth -100 in x and 100 in y. The first point's x of 1000 therefore
    // becomes -100000, which at 8 decimals makes a much longer text than its screen value.
    TestState(Doc()).settings.calibScreen = {wxRealPoint(0, 0), wxRealPoint(1, 1)};
    TestState(Doc()).settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(-100, 100)};
    Doc().RecalculateRealPoints();
    Doc().SetDecimals(8);
    wxGrid* grid = frame->m_dataGrid;
    ASSERT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(grid->GetCellValue(0, 0), "1000.00000000");
    EXPECT_EQ(grid->GetCellValue(0, 2), "-100000.00000000");
    wxClientDC dc(grid);
    // Widths have to be measured in the font the cells are drawn with, or the comparison with the
    // column sizes would mean nothing.
    dc.SetFont(grid->GetDefaultCellFont());
    // Strictly greater, so that a column exactly as wide as its text, with no margin left, does
    // not pass.
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 2; ++row)
            EXPECT_GT(grid->GetColSize(col), dc.GetTextExtent(grid->GetCellValue(row, col)).x) << row << "," << col;
    wxGrid* calibration = FrameTestAccess::calibrationGrid(*frame);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 2; ++row)
            EXPECT_GT(calibration->GetColSize(col), dc.GetTextExtent(calibration->GetCellValue(row, col)).x)
                << row << "," << col;
}

TEST_F(Keys, TheStatusBarSaysWhatToDoNext)
{
    // Reads the status bar anew on each call, so every check sees the text as it stands after the
    // step before it.
    const auto hint = [this] { return frame->m_statusBar->GetStatusText(0); };
    EXPECT_EQ(hint(), "Tolvek Digitizer 1.0");

    TempDir dir;
    wxImage picture(200, 100);
    picture.SetRGB(wxRect(0, 0, 200, 100), 255, 255, 255);
    ASSERT_TRUE(picture.SaveFile(dir.File("p.png"), wxBITMAP_TYPE_PNG));
    wxTEST_DIALOG(SendMenu(frame, FrameTestAccess::menubar(*frame)->FindMenuItem("&Digitizer", "Import Image")),
                  ExpectFileDialog(dir.File("p.png")));
    EXPECT_EQ(hint(), "Next: New Calibration, then click two points of known value");

    // The dialog that explains or starts the calibration is closed with OK; the hint must then ask
    // for the first point.
    wxTEST_DIALOG(SendMenu(frame, FrameTestAccess::menubar(*frame)->FindMenuItem("&Digitizer", "New Calibration")),
                  wxExpectDismissableModal<dlgCalibration>(wxID_OK));
    EXPECT_EQ(hint(), "Click calibration point 1 of 2");
    MoveTo(20, 20);
    Release();
    EXPECT_EQ(hint(), "Click calibration point 2 of 2");
    MoveTo(120, 80);
    // Releasing the button on the second point completes the calibration and opens a message box,
    // so this click has to run inside wxTEST_DIALOG or the test would wait on the box.
    wxTEST_DIALOG(Release(), wxExpectModal<wxMessageDialog>(wxOK));
    EXPECT_EQ(hint(), "Next: Add Package, then Pick Mode");

    Doc().AddPackage("p");
    // With a picture, a calibration and a package in place nothing is left to prompt for, and the
    // idle text returns.
    EXPECT_EQ(hint(), "Tolvek Digitizer 1.0");
    wxToggleButton* pick = FrameTestAccess::pickModeButton(*frame);
    pick->SetValue(true);
    // SetValue changes the button without sending an event, so the click is sent by hand to make
    // the frame switch modes.
    SendCommand(pick, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, -1, true);
    EXPECT_EQ(hint(), "Click on the curve; Shift: no snapping; arrows move the selection");
    pick->SetValue(false);
    SendCommand(pick, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, -1, false);
    EXPECT_EQ(hint(), "Tolvek Digitizer 1.0");
}
