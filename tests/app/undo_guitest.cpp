// The Edit menu and its keys on the real window, and the calibration grid's cells.
#include <gtest/gtest.h>

#include <functional>

#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <new>
#include <stdexcept>

#include <wx/msgdlg.h>

#include "app/tolvekdigitizerapp.h"
#include "guitest.h"

namespace {

// The menu tests send an item's command to the frame, and the key test types through Type. Either
// way the result is looked for in the document, in the window's controls or in both.
class Undo : public FrameTest
{
protected:
    wxString Label(wxMenuItem* item) { return item->GetItemLabelText(); }

    // Ctrl+key (with Shift when shift) typed on the keyboard while window has the focus, until
    // done() or a second has passed.
    bool Type(wxWindow* window, int key, bool shift, const std::function<bool()>& done)
    {
        // The simulator types into whichever window has the focus, so the focus change is worked
        // off before the key goes out.
        window->SetFocus();
        Pump();
        wxUIActionSimulator keys;
        keys.Char(key, wxMOD_CONTROL | (shift ? wxMOD_SHIFT : 0));
        // The key comes back through the window system some time later, so one pass of the event
        // loop may not be enough. The loop goes on until done() holds; the deadline keeps a key
        // that does nothing from hanging the test.
        const wxLongLong deadline = wxGetLocalTimeMillis() + 1000;
        while (!done() && wxGetLocalTimeMillis() < deadline) {
            wxYield();
            wxMilliSleep(5);
        }
        return done();
    }
};

} // namespace

TEST_F(Undo, TheEditMenuStandsAfterFileAndNamesTheStep)
{
    wxMenuBar* bar = FrameTestAccess::menubar(*frame);
    ASSERT_GE(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Edit");
    EXPECT_EQ(bar->GetMenuLabel(2), "&View");
    EXPECT_EQ(bar->GetMenuLabel(3), "&Digitizer");
    wxMenuItem* undo = FrameTestAccess::menuUndo(*frame);
    wxMenuItem* redo = FrameTestAccess::menuRedo(*frame);
    EXPECT_FALSE(undo->IsEnabled());
    EXPECT_FALSE(redo->IsEnabled());

    Doc().AddPackage("one");
    EXPECT_TRUE(undo->IsEnabled());
    EXPECT_EQ(Label(undo), "Undo Add Package");
    SendMenu(frame, undo->GetId());
    EXPECT_TRUE(Doc().Packages().empty());
    EXPECT_EQ(frame->m_packageList->GetCount(), 0u);
    EXPECT_FALSE(undo->IsEnabled());
    EXPECT_EQ(Label(redo), "Redo Add Package");
    SendMenu(frame, redo->GetId());
    ASSERT_EQ(frame->m_packageList->GetCount(), 1u);
    EXPECT_EQ(frame->m_packageList->GetString(0), "one");
    EXPECT_EQ(frame->m_packageList->GetSelection(), 0);
}

TEST_F(Undo, UndoBringsBackTheDeletedPointsWithTheirSelectionInTheGrid)
{
    Doc().AddPackage("p");
    canvas->SetTool(ToolKind::Pick);
    for (int i = 0; i < 4; ++i) {
        MoveTo(20 + 10 * i, 30 + 5 * i);
        Release();
    }
    // Rows 1 and 2 go, so two of the four remain. The undo must bring back four rows with 1 and 2
    // selected again, in the grid and in the document.
    Doc().SetSelectedPoints(0, {1, 2});
    Doc().DeleteSelectedPoints();
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 2);
    EXPECT_EQ(FrameTestAccess::menuUndo(*frame)->GetItemLabelText(), "Undo Delete Points");
    SendMenu(frame, FrameTestAccess::menuUndo(*frame)->GetId());
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 4);
    const wxArrayInt rows = frame->m_dataGrid->GetSelectedRows();
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), (std::vector<int>{1, 2}));
    EXPECT_EQ(Doc().Packages()[0].selectedRows, (std::vector<int>{1, 2}));
}

TEST_F(Undo, TheKeysWorkWhereverTheFocusIs)
{
    // Both grids handle key presses themselves, so a shortcut that works on the canvas could still
    // be lost in one of them.
    wxWindow* places[] = {canvas, frame->m_dataGrid, FrameTestAccess::calibrationGrid(*frame)};
    for (wxWindow* place : places) {
        canvas->ResetView();
        // Each place starts with a reset document holding a and b, so the counts below run 2, 1,
        // 2, 1, 2 whatever the place before left.
        Doc().Reset();
        Doc().AddPackage("a");
        Doc().AddPackage("b");
        // Redo is tried by both of its keys, Ctrl+Shift+Z and Ctrl+Y, so a second undo stands
        // between them to give Ctrl+Y a step to redo.
        EXPECT_TRUE(Type(place, 'Z', false, [&] { return Doc().Packages().size() == 1; })) << place->GetName();
        EXPECT_TRUE(Type(place, 'Z', true, [&] { return Doc().Packages().size() == 2; })) << place->GetName();
        EXPECT_TRUE(Type(place, 'Z', false, [&] { return Doc().Packages().size() == 1; })) << place->GetName();
        EXPECT_TRUE(Type(place, 'Y', false, [&] { return Doc().Packages().size() == 2; })) << place->GetName();
    }
}

struct CellCase {
    const char* name;
    int decimals;
    bool log;
    double typed; // Real X of row 1, then Real Y is edited
};

class CalibrationCell : public FrameTest, public testing::WithParamInterface<CellCase>
{ };

// Each typed value has more digits than the decimals allow: 1.006097561 at two is 1.01, 2.5 at
// none is a whole number, and 0.001 at two is 0.00, which has no logarithm. Were Real X read back
// from its cell when Real Y changes, the rounded value would replace it.
TEST_P(CalibrationCell, EditingOneCellKeepsTheOtherValueOfTheRow)
{
    const CellCase& c = GetParam();
    wxGrid* grid = FrameTestAccess::calibrationGrid(*frame);
    auto edit = [&](int col, const wxString& text) {
        // SetCellValue sends no event of its own, so the one a user's edit would cause is sent by
        // hand.
        grid->SetCellValue(1, col, text);
        wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, 1, col);
        grid->GetEventHandler()->ProcessEvent(event);
    };
    // The settings come before the edits, so that the one Undo below meets the edit of Real Y and
    // not a setting.
    Doc().SetDecimals(c.decimals);
    if (c.log)
        Doc().SetXAxisLog(true);
    edit(2, wxString::FromCDouble(c.typed, 12));
    edit(3, "7");
    EXPECT_EQ(Doc().Settings().calibReal[1], wxRealPoint(c.typed, 7));
    // Undo takes the two cell edits back one at a time.
    Doc().Undo();
    // Real Y's edit was the last, so it is the one undone; Real X must stay exactly as typed, not
    // rounded.
    EXPECT_EQ(Doc().Settings().calibReal[1].x, c.typed);
}

INSTANTIATE_TEST_SUITE_P(Table, CalibrationCell,
                         testing::Values(CellCase{"decimal2", 2, false, 1.006097561},
                                         CellCase{"decimal0", 0, false, 2.5}, CellCase{"log_decimal2", 2, true, 0.001}),
                         [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

// Memory that runs out in a command is reported, and the program goes on with its project.
TEST_F(Undo, MemoryRunningOutEndsTheCommandWithAMessage)
{
    Doc().AddPackage("kept");
    bool handled = false;
    try {
        // A real throw is needed: ReportOutOfMemory takes no argument and has to go by the
        // exception being handled, so it is called inside the catch block.
        throw std::bad_alloc();
    } catch (...) {
        wxTEST_DIALOG(handled = ReportOutOfMemory(),
                      wxExpectModal<wxMessageDialog>(wxOK).Describe("There is not enough memory for this."));
    }
    EXPECT_TRUE(handled);
    try {
        throw std::runtime_error("other");
    } catch (...) {
        // Another exception is not claimed: false leaves it to the caller.
        EXPECT_FALSE(ReportOutOfMemory());
    }
    EXPECT_EQ(Doc().Packages().size(), 1u);
}

// Each setting edited through its control, undone and redone from the Edit menu: the control,
// the grids and the document show the value before and after.
TEST_F(Undo, EverySettingsControlShowsTheUndoneAndTheRedoneValue)
{
    // One point at (40, 50) gives the data grid a cell (0, 0) to read in the Decimal check at the
    // end.
    Doc().AddPackage("p");
    canvas->SetTool(ToolKind::Pick);
    MoveTo(40, 50);
    Release();
    canvas->SetTool(ToolKind::Select);
    wxGrid* calibration = FrameTestAccess::calibrationGrid(*frame);
    // before is the value the control starts with, so a changed default has to be changed here
    // too. shown is a function because the control is read again after each step.
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<int()> shown; // what the control shows
        int before, after;
    };
    // SetSelection and SetValue send no event when called from code, so choose and spin send the
    // one the frame would get from a user.
    auto choose = [](wxChoice* choice, int item) {
        choice->SetSelection(item);
        SendCommand(choice, wxEVT_COMMAND_CHOICE_SELECTED, item);
    };
    auto spin = [](wxSpinCtrl* control, int value) {
        control->SetValue(value);
        wxSpinEvent event(wxEVT_COMMAND_SPINCTRL_UPDATED, control->GetId());
        event.SetEventObject(control);
        event.SetPosition(value);
        control->GetEventHandler()->ProcessEvent(event);
    };
    const Case cases[] = {
        {"Show Grid", [&] { choose(frame->m_showGridChoice, 0); },
         [&] { return frame->m_showGridChoice->GetSelection(); }, 3, 0},
        {"Package Shown", [&] { choose(frame->m_packageShownChoice, 1); },
         [&] { return frame->m_packageShownChoice->GetSelection(); }, 0, 1},
        {"X-Axes Scale", [&] { choose(frame->m_xAxesScaleChoice, 1); },
         [&] { return frame->m_xAxesScaleChoice->GetSelection(); }, 0, 1},
        {"Y-Axes Scale", [&] { choose(frame->m_yAxesScaleChoice, 1); },
         [&] { return frame->m_yAxesScaleChoice->GetSelection(); }, 0, 1},
        {"Data Type", [&] { choose(frame->m_dataTypeChoice, 1); },
         [&] { return frame->m_dataTypeChoice->GetSelection(); }, 0, 1},
        {"Polygon Type", [&] { choose(frame->m_polygonTypeChoice, 1); },
         [&] { return frame->m_polygonTypeChoice->GetSelection(); }, 0, 1},
        {"Decimal", [&] { spin(frame->m_decimalSpin, 4); }, [&] { return frame->m_decimalSpin->GetValue(); }, 2, 4},
        {"Bitmap Angle", [&] { spin(frame->m_bitmapAngleSpin, 7); },
         [&] { return frame->m_bitmapAngleSpin->GetValue(); }, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with its setting undone, so this one starts from the defaults;
        // from a wrong start its later checks would mean nothing.
        ASSERT_EQ(c.shown(), c.before);
        c.edit();
        EXPECT_EQ(c.shown(), c.after);
        EXPECT_EQ(FrameTestAccess::menuUndo(*frame)->GetItemLabelText(), wxString("Undo ") + c.name);
        SendMenu(frame, FrameTestAccess::menuUndo(*frame)->GetId());
        EXPECT_EQ(c.shown(), c.before);
        SendMenu(frame, FrameTestAccess::menuRedo(*frame)->GetId());
        EXPECT_EQ(c.shown(), c.after);
        SendMenu(frame, FrameTestAccess::menuUndo(*frame)->GetId());
        EXPECT_EQ(c.shown(), c.before);
    }
    // The grids follow Decimal there and back.
    spin(frame->m_decimalSpin, 5);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), "40.00000");
    EXPECT_EQ(calibration->GetCellValue(1, 2), "100.00000");
    SendMenu(frame, FrameTestAccess::menuUndo(*frame)->GetId());
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), "40.00");
    EXPECT_EQ(calibration->GetCellValue(1, 2), "100.00");
}

// Import Image undone brings the picture before back onto the canvas, and Redo the new one.
TEST_F(Undo, ImportImageUndoneShowsThePictureBefore)
{
    TempDir dir;
    wxImage picture(64, 48);
    picture.SetRGB(wxRect(0, 0, 64, 48), 10, 120, 200);
    ASSERT_TRUE(picture.SaveFile(dir.File("chart.png"), wxBITMAP_TYPE_PNG));
    Context().LoadPicture(dir.File("chart.png"));
    ASSERT_TRUE(canvas->GetBitmap().IsOk());
    EXPECT_EQ(FrameTestAccess::menuUndo(*frame)->GetItemLabelText(), "Undo Import Image");
    SendMenu(frame, FrameTestAccess::menuUndo(*frame)->GetId());
    // No picture was there before the import, so the undone state is an empty picture in the
    // document and an empty bitmap on the canvas.
    EXPECT_FALSE(Doc().Picture().IsOk());
    EXPECT_FALSE(canvas->GetBitmap().IsOk());
    SendMenu(frame, FrameTestAccess::menuRedo(*frame)->GetId());
    ASSERT_TRUE(canvas->GetBitmap().IsOk());
    EXPECT_EQ(Doc().Picture().GetSize(), wxSize(64, 48));
}
