/*
 * Builds the main window and checks what it shows at start, how its Edit menu and package widgets
 * follow the document, how its status bar paints, and how it answers a request to close. The
 * StartUp tests use the fixture's frame, canvas and document, and some write to the document's
 * state directly to set up cases. The close tests build frames of their own, because the close
 * under test may destroy them. Menu commands go in through SendMenu by id, and wxTEST_DIALOG
 * answers the message boxes, so no test waits for a user.
 */
#include "guitest.h"

#include <random>

#include <wx/filename.h>

namespace {

using StartUp = FrameTest;

TEST_F(StartUp, ShowsTheInitialState)
{
    EXPECT_EQ(frame->GetTitle(), "Tolvek Digitizer");
    EXPECT_EQ(frame->m_statusBar->GetFieldsCount(), 2);
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "Tolvek Digitizer 1.0");
    EXPECT_EQ(frame->m_statusBar->GetStatusText(1), "");

    EXPECT_EQ(frame->m_bitmapAngleSpin->GetValue(), 0);
    EXPECT_EQ(frame->m_showGridChoice->GetStringSelection(), "None");
    EXPECT_EQ(frame->m_xAxesScaleChoice->GetStringSelection(), "Linear");
    EXPECT_EQ(frame->m_yAxesScaleChoice->GetStringSelection(), "Linear");
    EXPECT_EQ(frame->m_decimalSpin->GetValue(), 2);
    EXPECT_EQ(frame->m_packageShownChoice->GetStringSelection(), "Selected");
    EXPECT_EQ(frame->m_packageList->GetCount(), 0u);
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Line");
    EXPECT_EQ(frame->m_polygonTypeChoice->GetStringSelection(), "Open");
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(frame->m_markerColourButton->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);
    EXPECT_EQ(frame->m_dataGrid->GetSelectionMode(), wxGrid::wxGridSelectRows);
    EXPECT_FALSE(FrameTestAccess::pickModeButton(*frame)->GetValue());
    EXPECT_TRUE(FrameTestAccess::projectPath(*frame).empty());
    // The number of decimals is held in the spin control and again in this member; both have to
    // start at 2.
    EXPECT_EQ(frame->m_gridDecimals, 2);

    EXPECT_FALSE(canvas->GetBitmap().IsOk());
    EXPECT_TRUE(TestState(Doc()).packages.empty());
    // -1 stands for no selected package, the same value the tests below pass to ShowPackageData
    // and ShowPackageSettings.
    EXPECT_EQ(TestState(Doc()).selectedPackage, -1);
}

TEST_F(StartUp, CalibrationGridShowsTheDefaultPointsWithTwoDecimals)
{
    wxGrid* grid = FrameTestAccess::calibrationGrid(*frame);
    // The size is asserted, not just expected, so that the loops below never ask for a cell
    // outside the grid.
    ASSERT_EQ(grid->GetNumberRows(), 2);
    ASSERT_EQ(grid->GetNumberCols(), 4);
    // One text per row, shared by all four columns: row 0 holds 10.00 in its screen and real
    // columns alike, row 1 holds 100.00.
    const char* expected[2] = {"10.00", "100.00"};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_EQ(grid->GetCellValue(row, col), expected[row]) << row << "," << col;
            // The first two columns can only be read and are grey, the last two can be edited and
            // are green: column 1 gives true and grey, column 2 gives false and green.
            EXPECT_EQ(grid->IsReadOnly(row, col), col < 2) << row << "," << col;
            EXPECT_EQ(grid->GetCellBackgroundColour(row, col), col < 2 ? *wxLIGHT_GREY : *wxGREEN);
            int horizontal = 0, vertical = 0;
            grid->GetCellAlignment(row, col, &horizontal, &vertical);
            EXPECT_EQ(horizontal, wxALIGN_RIGHT);
            EXPECT_EQ(vertical, wxALIGN_CENTRE);
        }
    }
    EXPECT_EQ(grid->GetColLabelValue(0), "Screen X");
    EXPECT_EQ(grid->GetColLabelValue(3), "Real Y");
}

TEST_F(StartUp, WindowHierarchyLetsTheCanvasFindTheFrame)
{
    // The nesting is frame, splitter, canvas panel, canvas. Three GetParent() steps from the
    // canvas have to end at the frame, so a further container put between them breaks any code
    // that climbs a fixed number of parents.
    EXPECT_EQ(canvas->GetParent(), FrameTestAccess::canvasPanel(*frame));
    EXPECT_EQ(canvas->GetParent()->GetParent(), FrameTestAccess::splitter(*frame));
    EXPECT_EQ(canvas->GetParent()->GetParent()->GetParent(), frame);
    EXPECT_EQ(FrameTestAccess::splitter(*frame)->GetWindow1(), FrameTestAccess::sidePanel(*frame));
}

TEST_F(StartUp, MenusAndToolBarCarryTheirLabels)
{
    wxMenuBar* bar = FrameTestAccess::menubar(*frame);
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Edit");
    EXPECT_EQ(bar->GetMenuLabel(2), "&View");
    EXPECT_EQ(bar->GetMenuLabel(3), "&Digitizer");
    EXPECT_EQ(bar->GetMenuLabel(4), "&Help");
    // Nothing to take back or do again in a new project.
    wxMenu* edit = bar->GetMenu(1);
    // Undo and Redo, and after a separator Copy Data and Paste Image.
    ASSERT_EQ(edit->GetMenuItemCount(), 5u);
    // These compare pointers, not labels: the items the frame relabels and enables later must be
    // the very ones that stand in the menu.
    EXPECT_EQ(edit->FindItemByPosition(0), FrameTestAccess::menuUndo(*frame));
    EXPECT_EQ(edit->FindItemByPosition(1), FrameTestAccess::menuRedo(*frame));
    EXPECT_TRUE(edit->FindItemByPosition(2)->IsSeparator());
    EXPECT_EQ(edit->FindItemByPosition(3)->GetItemLabel(), "Copy Data");
    EXPECT_EQ(edit->FindItemByPosition(4)->GetItemLabel(), "Paste Image\tCtrl+V");
    EXPECT_EQ(FrameTestAccess::menuUndo(*frame)->GetItemLabel(), "Undo\tCtrl+Z");
    EXPECT_EQ(FrameTestAccess::menuRedo(*frame)->GetItemLabel(), "Redo\tCtrl+Shift+Z");
    EXPECT_FALSE(FrameTestAccess::menuUndo(*frame)->IsEnabled());
    EXPECT_FALSE(FrameTestAccess::menuRedo(*frame)->IsEnabled());
    wxMenuItem* quit = bar->FindItem(ID_MENU_QUIT);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->GetItemLabel(), "&Quit\tAlt+F4");
    EXPECT_EQ(quit->GetHelp(), "Quit the application");
    wxMenuItem* about = bar->FindItem(ID_MENU_ABOUT);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->GetItemLabel(), "&About\tF1");

    wxToolBar* tools = FrameTestAccess::toolBar(*frame);
    EXPECT_EQ(tools->GetToolsCount(), 17u); // thirteen tools and four separators
    EXPECT_EQ(FrameTestAccess::toolAbout(*frame)->GetLabel(), "About Me");
    // The tool and the menu item have separate ids, so a handler bound to one id does not by
    // itself receive the other's command.
    EXPECT_NE(FrameTestAccess::toolNewProject(*frame)->GetId(), bar->FindMenuItem("&File", "New Project"));
}

// Follows one step round: adding a package puts its name on Undo, undoing moves the name to Redo,
// and redoing brings the package back. The labels are read directly after AddPackage, without
// Pump(), so the menu has to follow the document at once and not in a later idle event.
TEST_F(StartUp, EditMenuNamesTheStepsItWouldTakeBackAndDoAgain)
{
    wxMenuItem* undo = FrameTestAccess::menuUndo(*frame);
    wxMenuItem* redo = FrameTestAccess::menuRedo(*frame);
    Doc().AddPackage("p");
    EXPECT_EQ(undo->GetItemLabel(), "Undo Add Package\tCtrl+Z");
    EXPECT_TRUE(undo->IsEnabled());
    EXPECT_FALSE(redo->IsEnabled());

    SendMenu(frame, undo->GetId());
    EXPECT_TRUE(TestState(Doc()).packages.empty());
    EXPECT_EQ(frame->m_packageList->GetCount(), 0u);
    EXPECT_EQ(undo->GetItemLabel(), "Undo\tCtrl+Z");
    EXPECT_FALSE(undo->IsEnabled());
    EXPECT_EQ(redo->GetItemLabel(), "Redo Add Package\tCtrl+Shift+Z");
    EXPECT_TRUE(redo->IsEnabled());

    SendMenu(frame, redo->GetId());
    ASSERT_EQ(TestState(Doc()).packages.size(), 1u);
    EXPECT_EQ(frame->m_packageList->GetCount(), 1u);
    EXPECT_TRUE(undo->IsEnabled());
    EXPECT_FALSE(redo->IsEnabled());
}

TEST_F(StartUp, EditMenuSaysWhenOlderStepsWereDroppedToSaveMemory)
{
    wxMenuItem* undo = FrameTestAccess::menuUndo(*frame);
    Document& doc = Doc();
    // Room for one step of a 40 x 30 picture of noise, not two.
    DocumentTestAccess::historyBudget(doc) = 5000;
    // The fixed seed gives the same bytes in every run. Noise hardly compresses, so each picture
    // stays near its raw 3 x 40 x 30 = 3600 bytes: one fits in the budget of 5000, while two would
    // need about 7200.
    std::mt19937 random(5);
    for (int i = 0; i < 3; ++i) {
        // False leaves the pixels uncleared, which is fine because the loop below writes each of
        // the 3600 bytes.
        wxImage picture(40, 30, false);
        for (int p = 0; p < 3 * 40 * 30; ++p) picture.GetData()[p] = static_cast<unsigned char>(random());
        doc.SetPicture(picture, wxString::Format("%d.png", i));
    }
    EXPECT_EQ(undo->GetItemLabel(), "Undo Import Image\tCtrl+Z");
    // Three imports were made. This undo takes back the last one and returns to 1.png; the step
    // that would lead on to 0.png is gone, so the item is disabled and its label gives the reason.
    SendMenu(frame, undo->GetId());
    EXPECT_EQ(TestState(Doc()).pictureName, "1.png");
    EXPECT_EQ(undo->GetItemLabel(), "Undo (older steps were dropped to save memory)\tCtrl+Z");
    EXPECT_FALSE(undo->IsEnabled());
}

// The document is empty, so index 0 is as invalid here as -1. The grid and the choice are first
// given contents that differ from the initial ones, so that a call which cleared or reset them
// would be noticed.
TEST_F(StartUp, ShowPackageCallsWithNoPackageChangeNothing)
{
    frame->m_dataGrid->AppendRows(1);
    frame->m_dataGrid->SetCellValue(0, 0, "keep");
    frame->m_dataTypeChoice->SetSelection(1);
    frame->ShowPackageData(-1);
    frame->ShowPackageSettings(-1);
    frame->ShowPackageData(0);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 1);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), "keep");
    EXPECT_EQ(frame->m_dataTypeChoice->GetSelection(), 1);
}

TEST_F(StartUp, PackageWithADamagedDataTypeShowsLine)
{
    Doc().AddPackage("damaged");
    // The two type values are written straight into the state, as the enums' usual values would
    // not reach the fallback. Selection 1 is set beforehand, so "Line" can only appear if
    // ShowPackageSettings really selects it.
    TestState(Doc()).packages[0].dataType = static_cast<DataType>(2);
    TestState(Doc()).packages[0].polygonType = static_cast<PolygonType>(7);
    TestState(Doc()).packages[0].screenPoints = {wxRealPoint(1, 2), wxRealPoint(3.25, 4)};
    TestState(Doc()).packages[0].realPoints = {wxRealPoint(5, 6), wxRealPoint(7, -8)};
    frame->m_dataTypeChoice->SetSelection(1);
    frame->ShowPackageSettings(0);
    frame->ShowPackageData(0);
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Line");
    EXPECT_EQ(frame->m_polygonTypeChoice->GetStringSelection(), "Open");
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), TestState(Doc()).packages[0].groupColour);
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 2);
    // A row holds screen x, screen y, real x and real y of one point. Row 1 is the second point,
    // so column 0 is 3.25 and column 3 is -8, written with two decimals as -8.00.
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(1, 0), "3.25");
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(1, 3), "-8.00");

    // Both lists are emptied together because a row takes one entry from each. The two rows from
    // the call before must then disappear.
    TestState(Doc()).packages[0].screenPoints.clear();
    TestState(Doc()).packages[0].realPoints.clear();
    frame->ShowPackageData(0);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);
}

TEST_F(StartUp, SetPositionTextWritesTheSecondField)
{
    frame->SetPositionText("125.00,45.00");
    EXPECT_EQ(frame->m_statusBar->GetStatusText(1), "125.00,45.00");
}

// Lets the toolkit map and paint the window (its main loop runs only in wxYield); false when
// window was not painted within two seconds.
bool YieldUntilPainted(wxWindow* window, const int& paints)
{
    window->Refresh();
    // paints refers to the counter that the caller's paint handler raises during wxYield, which is
    // how the loop sees it change. The caller must pass it in at 0, since a count already above 0
    // ends the wait at once. 200 rounds of 10 ms make the two seconds.
    for (int i = 0; i < 200 && paints == 0; ++i) {
        wxMilliSleep(10);
        wxYield();
    }
    return paints > 0;
}

// The frame's status bar is the library's with the fields GUIFrame gave it: same window style,
// number of fields, styles, equal widths and texts, and it is the bar the frame lays out.
TEST_F(StartUp, StatusBarHasTheFieldsTheWindowWasBuiltWith)
{
    // The reference frame takes the same size because the position of the bar and the widths of
    // its fields follow from the frame's size.
    wxFrame* reference = new wxFrame(nullptr, wxID_ANY, "reference", wxDefaultPosition, frame->GetSize());
    wxStatusBar* built = reference->CreateStatusBar(2, wxSTB_SIZEGRIP, wxID_ANY);
    reference->Show();
    // Both windows need their pending size and layout events handled before their rectangles can
    // be compared.
    for (int i = 0; i < 20; ++i) wxYield();
    wxStatusBar* bar = frame->m_statusBar;
    EXPECT_EQ(frame->GetStatusBar(), bar);
    EXPECT_TRUE(bar->IsKindOf(wxCLASSINFO(wxStatusBar)));
    EXPECT_EQ(bar->GetWindowStyleFlag(), built->GetWindowStyleFlag());
    ASSERT_EQ(bar->GetFieldsCount(), built->GetFieldsCount());
    EXPECT_EQ(bar->GetSize(), built->GetSize());
    EXPECT_EQ(bar->GetPosition(), built->GetPosition());
    for (int i = 0; i < built->GetFieldsCount(); ++i) {
        wxRect ours, theirs;
        ASSERT_TRUE(bar->GetFieldRect(i, ours));
        ASSERT_TRUE(built->GetFieldRect(i, theirs));
        EXPECT_EQ(ours, theirs) << i;
        // Equal rectangles alone would also pass if neither bar had been laid out; a width above
        // 100 shows that the fields have real sizes.
        EXPECT_GT(ours.width, 100) << i;
        EXPECT_EQ(bar->GetStatusStyle(i), built->GetStatusStyle(i)) << i;
        EXPECT_EQ(bar->GetStatusWidth(i), built->GetStatusWidth(i)) << i;
    }
    EXPECT_EQ(bar->GetFont(), built->GetFont());
    EXPECT_EQ(bar->GetForegroundColour(), built->GetForegroundColour());
    EXPECT_EQ(bar->GetBackgroundColour(), built->GetBackgroundColour());
    // A top-level window is not deleted inside Destroy() but later, from the event loop, so Pump()
    // follows to let it go.
    reference->Destroy();
    Pump();
}

// A new position text is kept at once and painted with the window's next paint, which repaints
// the position field; the move itself paints nothing.
TEST_F(StartUp, APositionTextIsPaintedWithTheNextPaint)
{
    wxStatusBar* bar = frame->m_statusBar;
    int paints = 0;
    wxRegion painted;
    bar->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        // The update region is only meaningful while a paint event is being handled, so it is
        // collected here for the check afterwards.
        painted.Union(bar->GetUpdateRegion());
        // Without Skip() the bar's own paint handler would not run and the bar would stay undrawn.
        event.Skip();
    });
    // The first paint of the new window has to be over before counting starts, or it would be
    // taken for one caused by a text.
    ASSERT_TRUE(YieldUntilPainted(bar, paints));
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(1, field));
    // Each text differs from the one before it, so each needs a paint. The first returns as the
    // third to show that only the current text matters, not whether it was shown earlier.
    for (const char* text : {"12.00,34.00", "-5.25,1000.75", "12.00,34.00"}) {
        SCOPED_TRACE(text);
        paints = 0;
        painted.Clear();
        frame->SetPositionText(text);
        EXPECT_EQ(bar->GetStatusText(1), text);
        EXPECT_EQ(paints, 0);
        // Update() paints the invalid area immediately, without the event loop, so exactly one
        // paint must follow the deferred change.
        bar->Update();
        EXPECT_EQ(paints, 1);
        // wxInRegion means that the whole field was repainted; a field covered in part would give
        // wxPartRegion and fail.
        EXPECT_EQ(painted.Contains(field), wxInRegion);
    }
    // The same text again is not painted again.
    paints = 0;
    // The loop ended on this same text, so nothing becomes invalid and Update() finds nothing to
    // paint.
    frame->SetPositionText("12.00,34.00");
    bar->Update();
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(bar->GetStatusText(0), "Tolvek Digitizer 1.0");
}

// Every close path asks the question; No closes without a save dialog or a file.
class ClosePaths : public testing::TestWithParam<int>
{ };

TEST_P(ClosePaths, AskTheQuestionAndNoClosesWithoutWriting)
{
    // The frame is created with new and never deleted here, because wxWidgets deletes a top-level
    // window itself once it is destroyed.
    TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
    frame->Show(true);
    Pump();
    wxWindowDestroyEvent* none = nullptr;
    (void)none;
    bool destroyed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        // Destroy events are command events and travel up from child windows, so the sender is
        // compared with the frame; otherwise a child's end would count as the frame's.
        if (e.GetEventObject() == frame)
            destroyed = true;
        e.Skip();
    });
    switch (GetParam()) {
    case 0: // the Quit menu item (and its Alt+F4 accelerator)
        // Only a message box is expected. A file dialog shown after No would be an unexpected
        // modal dialog and fail the test, as would a close that asks nothing.
        wxTEST_DIALOG(SendMenu(frame, ID_MENU_QUIT), wxExpectModal<wxMessageDialog>(wxNO));
        break;
    case 1: // the window's close box
        wxTEST_DIALOG(frame->Close(false), wxExpectModal<wxMessageDialog>(wxNO));
        break;
    case 2: // a close that cannot be vetoed
        wxTEST_DIALOG(frame->Close(true), wxExpectModal<wxMessageDialog>(wxNO));
        break;
    }
    // The deletion is deferred, so destroyed can only become true once pending events have run.
    Pump();
    EXPECT_TRUE(destroyed);
}

// The values are the case numbers of the switch above. A new way to close needs both a case there
// and its number here.
INSTANTIATE_TEST_SUITE_P(All, ClosePaths, testing::Values(0, 1, 2));

TEST(CloseQuestion, HasItsTextCaptionAndButtons)
{
    TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
    frame->Show(true);
    Pump();
    struct ExpectQuestion : wxExpectModalBase<wxMessageDialog, ExpectQuestion> {
        mutable wxString message, caption;
        mutable long style = 0;
        // OnInvoked is const, hence the mutable fields it fills. It returns the id ShowModal would
        // give, wxID_NO, not the button flag wxNO.
        int OnInvoked(wxMessageDialog* dlg) const override
        {
            message = dlg->GetMessage();
            caption = dlg->GetTitle();
            style = dlg->GetMessageDialogStyle();
            return wxID_NO;
        }
    } expectation;
    wxTEST_DIALOG(frame->Close(false), expectation);
    Pump();
    EXPECT_EQ(expectation.message, "Do you want to save the current project?");
    EXPECT_EQ(expectation.caption, "Tolvek Digitizer");
    EXPECT_TRUE(expectation.style & wxYES_NO);
    EXPECT_TRUE(expectation.style & wxCANCEL);
    EXPECT_TRUE(expectation.style & wxICON_QUESTION);
}

// Cancel keeps the window and its work where the close may be refused; a close that cannot be
// refused still goes.
TEST(CloseQuestion, CancelKeepsTheWindowWhenTheCloseMayBeRefused)
{
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "close that cannot be refused" : "close that may be refused");
        TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
        frame->Show(true);
        Pump();
        bool destroyed = false;
        frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == frame)
                destroyed = true;
            e.Skip();
        });
        frame->GetDocument().AddPackage("work");
        wxTEST_DIALOG(frame->Close(force), wxExpectModal<wxMessageDialog>(wxCANCEL));
        Pump();
        // Both rounds answer Cancel, so the outcome depends on force alone: false keeps the
        // window, true destroys it.
        EXPECT_EQ(destroyed, force);
        if (!destroyed) {
            EXPECT_TRUE(frame->IsShown());
            EXPECT_EQ(frame->GetDocument().Packages().size(), 1u);
            EXPECT_EQ(frame->m_packageList->GetCount(), 1u);
            // Destroy() sends no close event, so the surviving window goes without asking the
            // question again.
            frame->Destroy();
            Pump();
        }
    }
}

} // namespace
