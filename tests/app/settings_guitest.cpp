/*
 * Drives the main window's settings controls as a user would and checks that the document and the
 * controls agree afterwards. The send helpers put the new value into a control, whose setter
 * raises no event, and then hand its handlers the event that a real action would bring.
 * AddListedPackage writes points straight into the document's state and then announces the change,
 * so that the list and grid follow. Tests then read both sides: TestState for what the document
 * holds, the widgets for what is shown. Two guards replace process-wide settings, the colour
 * chooser and the C locale, while a test runs.
 */
#include "guitest.h"

#include <clocale>
#include <string>

#include <wx/colordlg.h>

#include "app/colourchooser.h"
#include "gui/dialogs.h"

namespace {

// Sends event to window's handlers; true when a handler took it without passing it on.
bool Send(wxWindow* window, wxEvent& event)
{
    // Handlers can be registered for a control's id, so an event without the id and the object
    // could miss them. ProcessEvent returns false when no handler exists or when the last one
    // called Skip.
    event.SetEventObject(window);
    event.SetId(window->GetId());
    return window->GetEventHandler()->ProcessEvent(event);
}

// The selection goes into both the control and the event, since a handler may read either one.
bool SendChoice(wxChoice* choice, int selection)
{
    choice->SetSelection(selection);
    wxCommandEvent event(wxEVT_COMMAND_CHOICE_SELECTED);
    event.SetInt(selection);
    return Send(choice, event);
}

bool SendSpin(wxSpinCtrl* spin, int value)
{
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_COMMAND_SPINCTRL_UPDATED);
    event.SetPosition(value);
    return Send(spin, event);
}

bool SendClick(wxWindow* button)
{
    wxCommandEvent event(wxEVT_COMMAND_BUTTON_CLICKED);
    return Send(button, event);
}

// The key code is written to the public member because the event's constructor takes only the
// type.
bool SendKey(wxWindow* window, int keyCode)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = keyCode;
    return Send(window, event);
}

// Installs a colour chooser for one test and brings back the colour dialog afterwards.
class ChooserGuard
{
public:
    // The tests' choosers capture local variables by reference. Declare the guard after those
    // variables, so that it is destroyed, and the chooser removed, before they are.
    explicit ChooserGuard(ColourChooser chooser) { SetColourChooser(std::move(chooser)); }
    ~ChooserGuard() { SetColourChooser(nullptr); }
};

// Sets the C library's locale for one test and restores the previous one.
class LocaleGuard
{
public:
    explicit LocaleGuard(const char* name)
    {
        // The returned pointer belongs to the C library and a later setlocale may overwrite what
        // it points to, so the name is copied before the locale changes.
        m_previous = std::setlocale(LC_ALL, nullptr);
        // A null result means that the locale is unknown and nothing was changed; the destructor
        // then just sets the same locale again.
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleGuard() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok;
};

class Settings : public FrameTest
{
protected:
    wxGrid* CalibrationGrid() { return FrameTestAccess::calibrationGrid(*frame); }

    // A package with count points (i, 2i) and real values (10 + i, 20 + i), listed in the list box
    // and selected (as Add Package selects it), with none of its points selected.
    DataPackage& AddListedPackage(const wxString& name, int count)
    {
        // The returned reference points into the document's list of packages, which may move its
        // elements when it grows. Finish with it before adding another package, or index the list
        // afresh.
        Doc().AddPackage(name);
        DataPackage& package = TestState(Doc()).packages.back();
        // For i = 2 this gives the screen point (2.5, 4) and the real point (12, 22). The half in
        // x lets a test tell a screen value from a row number.
        for (int i = 0; i < count; ++i) {
            package.screenPoints.push_back(wxRealPoint(i + 0.5, 2 * i));
            package.realPoints.push_back(wxRealPoint(10 + i, 20 + i));
        }
        const int index = static_cast<int>(TestState(Doc()).packages.size()) - 1;
        // Points pushed through TestState bypass the document's own notices, so the change is
        // announced by hand. The two checks below confirm that the window has followed before the
        // test goes on.
        Announce(DocumentChange::Points, index);
        EXPECT_EQ(frame->m_packageList->GetString(index), name);
        EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), count);
        return package;
    }
    bool SelectInList(int index)
    {
        frame->m_packageList->SetSelection(index);
        wxCommandEvent event(wxEVT_COMMAND_LISTBOX_SELECTED);
        event.SetInt(index);
        return Send(frame->m_packageList, event);
    }
    // SetCellValue stores the text without raising an event. The handlers therefore hear of the
    // edit through the event sent here, and find the new text already in the cell, as after
    // typing.
    bool EditCalibrationCell(int row, int col, const wxString& text)
    {
        CalibrationGrid()->SetCellValue(row, col, text);
        wxGridEvent event(CalibrationGrid()->GetId(), wxEVT_GRID_CELL_CHANGED, CalibrationGrid(), row, col);
        return Send(CalibrationGrid(), event);
    }
    // Copied into a plain vector so that the rows compare directly with a package's selectedRows.
    std::vector<int> GridRows() const
    {
        const wxArrayInt rows = frame->m_dataGrid->GetSelectedRows();
        return std::vector<int>(rows.begin(), rows.end());
    }
};

// One edit of the calibration grid: row is the calibration point, 0 or 1, and col is 2 for its
// real x or 3 for its real y.
struct CellCase {
    int row, col;
    const char* text;
    double x, y;                 // stored real values of the row afterwards
    const char *shownX, *shownY; // both Real cells afterwards, at two decimals
};

// Each case starts from the real values (10, 10) and (100, 100), so the coordinate that is not
// edited keeps its default: "  -3e1x" typed as y of row 0 gives (10, -30). Leading blanks are
// skipped, reading stops at the first character that cannot belong to the number, and text without
// a number counts as 0.
const CellCase kCellCases[] = {
    {0, 2, "12.5abc", 12.5, 10, "12.50", "10.00"},
    {1, 3, "abc", 100, 0, "100.00", "0.00"},
    {0, 3, "  -3e1x", 10, -30, "10.00", "-30.00"},
    {1, 2, "12,5", 12, 100, "12.00", "100.00"}, // a comma ends the number
    {1, 2, "", 0, 100, "0.00", "100.00"},
};

// The edit comes in as a function because EditCalibrationCell is a protected member of the
// fixture, which a free function cannot call.
void CheckCellCase(TolvekDigitizerFrame* frame, wxGrid* grid, const CellCase& c,
                   const std::function<bool(int, int, const wxString&)>& edit)
{
    SCOPED_TRACE(c.text);
    // Back to the default calibration, so that no case depends on the one before it.
    frame->ResetProject();
    int changes = 0;
    // This handler is bound last and so runs first. Without Skip it would keep the event from the
    // window's own handler, and the edit would have no effect.
    auto count = [&](wxGridEvent& e) {
        ++changes;
        e.Skip();
    };
    grid->Bind(wxEVT_GRID_CELL_CHANGED, count);
    EXPECT_TRUE(edit(c.row, c.col, c.text));
    // Unbind recognises a function object by its address, so it must be given the same variable as
    // Bind.
    grid->Unbind(wxEVT_GRID_CELL_CHANGED, count);

    EXPECT_EQ(changes, 1); // only the edit itself; the rewrite raises none
    EXPECT_EQ(TestState(frame->GetDocument()).settings.calibReal[c.row], wxRealPoint(c.x, c.y));
    EXPECT_EQ(grid->GetCellValue(c.row, 2), c.shownX);
    EXPECT_EQ(grid->GetCellValue(c.row, 3), c.shownY);
    // 1 - row is the other calibration point: after an edit in row 0, row 1 must still hold (100,
    // 100).
    EXPECT_EQ(TestState(frame->GetDocument()).settings.calibReal[1 - c.row],
              c.row == 0 ? wxRealPoint(100, 100) : wxRealPoint(10, 10));
}

TEST_F(Settings, CalibrationCellsAreReadAsCNumbersAndRewritten)
{
    for (const CellCase& c : kCellCases)
        CheckCellCase(frame, CalibrationGrid(), c,
                      [&](int row, int col, const wxString& text) { return EditCalibrationCell(row, col, text); });
}

TEST_F(Settings, CalibrationCellsReadTheSameUnderADecimalCommaLocale)
{
    // German writes a decimal comma. Reading by the locale would turn "12,5" into 12.5 instead of
    // 12, and formatting by it would show "12,50" instead of "12.50".
    LocaleGuard locale("de_DE.UTF-8");
    if (!locale.ok())
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup.sh installs locales-all)";
    for (const CellCase& c : kCellCases)
        CheckCellCase(frame, CalibrationGrid(), c,
                      [&](int row, int col, const wxString& text) { return EditCalibrationCell(row, col, text); });
}

// A calibration waiting for its picks has no points: an edited Real cell has no number to go
// to, and the grid shows its two rows empty again, as the document holds them.
TEST_F(Settings, CalibrationCellOfARowWithoutAPointShowsTheEmptyRowAgain)
{
    wxTEST_DIALOG(NewCalibration(), wxExpectDismissableModal<dlgCalibration>(wxID_OK));
    ASSERT_EQ(CalibrationGrid()->GetNumberRows(), 2);
    // This sets only the cell's text and sends no event. The edit of the neighbouring cell below
    // must clear it too, which shows that whole rows are rewritten and not just the edited cell.
    CalibrationGrid()->SetCellValue(1, 3, "5");
    EXPECT_TRUE(EditCalibrationCell(1, 2, "7.5x"));
    EXPECT_TRUE(TestState(Doc()).settings.calibReal.empty());
    EXPECT_TRUE(TestState(Doc()).settings.calibScreen.empty());
    EXPECT_EQ(CalibrationGrid()->GetNumberRows(), 2);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) EXPECT_EQ(CalibrationGrid()->GetCellValue(row, col), "") << row << "," << col;
}

TEST_F(Settings, DecimalRewritesBothGrids)
{
    AddListedPackage("p", 3);
    ASSERT_TRUE(SelectInList(0));
    // The screen x of point 2 is 2.5, shown with the two decimals the window starts with.
    ASSERT_EQ(frame->m_dataGrid->GetCellValue(2, 0), "2.50");

    EXPECT_TRUE(SendSpin(frame->m_decimalSpin, 4));
    // The window and the document each keep the number of decimals, and the two must stay equal.
    EXPECT_EQ(frame->m_gridDecimals, 4);
    EXPECT_EQ(Doc().Settings().decimals, 4);
    // By default all four columns hold 10 in row 0 and 100 in row 1, so one text per row is
    // enough.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(CalibrationGrid()->GetCellValue(row, col), row == 0 ? "10.0000" : "100.0000");
    const DataPackage& package = TestState(Doc()).packages[0];
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(frame->m_dataGrid->GetCellValue(row, 0), wxString::Format("%.4f", package.screenPoints[row].x));
        EXPECT_EQ(frame->m_dataGrid->GetCellValue(row, 1), wxString::Format("%.4f", package.screenPoints[row].y));
        EXPECT_EQ(frame->m_dataGrid->GetCellValue(row, 2), wxString::Format("%.4f", package.realPoints[row].x));
        EXPECT_EQ(frame->m_dataGrid->GetCellValue(row, 3), wxString::Format("%.4f", package.realPoints[row].y));
    }

    // With no package selected the data grid is empty and stays so; the calibration grid follows.
    Doc().SelectPackage(wxNOT_FOUND);
    // No list event was sent here: the list and the grid follow the document's own change of
    // selection.
    EXPECT_EQ(frame->m_packageList->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);
    EXPECT_TRUE(SendSpin(frame->m_decimalSpin, 1));
    EXPECT_EQ(CalibrationGrid()->GetCellValue(1, 3), "100.0");
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);
    EXPECT_EQ(Doc().Settings().decimals, 1);
}

TEST_F(Settings, SelectingAPackageShowsItAndSelectsItsLastPoint)
{
    DataPackage& full = AddListedPackage("full", 3);
    full.dataType = PointsData;
    full.polygonType = ClosedPolygon;
    // Deliberately not the last row, so that {2} further down proves that selecting the package
    // replaced the old selection.
    full.selectedRows = {0, 1};
    DataPackage& empty = AddListedPackage("empty", 0);
    empty.selectedRows = {-1}; // as a data file leaves a package without points
    TestState(Doc()).selectedPackage = -1;

    EXPECT_TRUE(SelectInList(0));
    EXPECT_EQ(TestState(Doc()).selectedPackage, 0);
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Points");
    EXPECT_EQ(frame->m_polygonTypeChoice->GetStringSelection(), "Close");
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), TestState(Doc()).packages[0].groupColour);
    EXPECT_EQ(frame->m_markerColourButton->GetBackgroundColour(), TestState(Doc()).packages[0].markerColour);
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 3);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(2, 2), "12.00");
    // The last of three points is row 2. The grid's selection and the package's selectedRows must
    // both say so.
    EXPECT_EQ(GridRows(), std::vector<int>{2});
    EXPECT_EQ(TestState(Doc()).packages[0].selectedRows, std::vector<int>{2});

    EXPECT_TRUE(SelectInList(1));
    EXPECT_EQ(TestState(Doc()).selectedPackage, 1);
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Line");
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);
    EXPECT_TRUE(GridRows().empty());
    // With no points there is no last row. The selection must end up empty, not keep the -1 that
    // count - 1 would also give.
    EXPECT_TRUE(TestState(Doc()).packages[1].selectedRows.empty());
    // Showing another package leaves the first one's selection alone.
    EXPECT_EQ(TestState(Doc()).packages[0].selectedRows, std::vector<int>{2});
}

TEST_F(Settings, PackageControlsWithNoPackageSelectedChangeNothing)
{
    DataPackage& package = AddListedPackage("p", 2);
    // No package selected, as after Delete Package: the list shows none.
    Doc().SelectPackage(wxNOT_FOUND);
    package.selectedRows = {1};
    ASSERT_EQ(frame->m_packageList->GetSelection(), wxNOT_FOUND);
    const wxColour group = package.groupColour, marker = package.markerColour;
    // Counts how often a colour is asked for. It must stay 0, because without a package there is
    // nothing that could take the answer.
    int asked = 0;
    ChooserGuard chooser([&](wxWindow*, wxColour& chosen) {
        ++asked;
        chosen = wxColour(1, 2, 3);
        return true;
    });

    // The handlers still take these events; they just find no package to change.
    EXPECT_TRUE(SendChoice(frame->m_dataTypeChoice, 1));
    EXPECT_TRUE(SendChoice(frame->m_polygonTypeChoice, 1));
    EXPECT_TRUE(SendClick(frame->m_groupColourButton));
    EXPECT_TRUE(SendClick(frame->m_markerColourButton));
    // The grid has no rows now, yet the event names row 0. A handler that trusted the event
    // without looking for a selected package would replace the selection {1}.
    wxGridEvent cell(frame->m_dataGrid->GetId(), wxEVT_GRID_SELECT_CELL, frame->m_dataGrid, 0, 0);
    EXPECT_TRUE(Send(frame->m_dataGrid, cell));
    wxGridRangeSelectEvent range(frame->m_dataGrid->GetId(), wxEVT_GRID_RANGE_SELECT, frame->m_dataGrid,
                                 wxGridCellCoords(0, 0), wxGridCellCoords(0, 3));
    EXPECT_TRUE(Send(frame->m_dataGrid, range));

    // 0 is what a new package starts with, while both choices were just moved to 1.
    EXPECT_EQ(package.dataType, 0);
    EXPECT_EQ(package.polygonType, 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(package.groupColour, group);
    EXPECT_EQ(package.markerColour, marker);
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(package.selectedRows, std::vector<int>{1});
    // The choices themselves show what the user chose.
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Points");
}

TEST_F(Settings, PackageControlsChangeTheSelectedPackage)
{
    AddListedPackage("a", 0);
    AddListedPackage("b", 0);
    // The second package is selected so that a handler writing to the first one would be noticed.
    ASSERT_TRUE(SelectInList(1));
    EXPECT_TRUE(SendChoice(frame->m_dataTypeChoice, 1));
    EXPECT_TRUE(SendChoice(frame->m_polygonTypeChoice, 1));
    EXPECT_EQ(TestState(Doc()).packages[1].dataType, 1);
    EXPECT_EQ(TestState(Doc()).packages[1].polygonType, 1);
    EXPECT_EQ(TestState(Doc()).packages[0].dataType, 0);
}

TEST_F(Settings, ChosenColourGoesToThePackageAndTheButton)
{
    AddListedPackage("a", 0);
    AddListedPackage("b", 0);
    ASSERT_TRUE(SelectInList(1));
    const wxColour otherGroup = TestState(Doc()).packages[0].groupColour;
    // The chooser reads answer and confirm by reference, so changing them between clicks changes
    // its next reply without installing another.
    wxColour answer(12, 34, 56);
    bool confirm = true;
    wxWindow* parent = nullptr;
    ChooserGuard chooser([&](wxWindow* p, wxColour& chosen) {
        parent = p;
        // The colour is written even when the chooser then returns false. The cancelled clicks
        // below thus show that the return value decides, not whether the colour was touched.
        chosen = answer;
        return confirm;
    });

    EXPECT_TRUE(SendClick(frame->m_groupColourButton));
    EXPECT_EQ(parent, frame);
    EXPECT_EQ(TestState(Doc()).packages[1].groupColour, answer);
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), answer);
    EXPECT_EQ(TestState(Doc()).packages[0].groupColour, otherGroup);

    answer = wxColour(200, 100, 50);
    EXPECT_TRUE(SendClick(frame->m_markerColourButton));
    EXPECT_EQ(TestState(Doc()).packages[1].markerColour, answer);
    EXPECT_EQ(frame->m_markerColourButton->GetBackgroundColour(), answer);
    // The marker's colour must not spill over into the group's, which keeps the first answer.
    EXPECT_EQ(TestState(Doc()).packages[1].groupColour, wxColour(12, 34, 56));

    // Cancelled: nothing changes.
    confirm = false;
    answer = wxColour(9, 9, 9);
    EXPECT_TRUE(SendClick(frame->m_groupColourButton));
    EXPECT_TRUE(SendClick(frame->m_markerColourButton));
    EXPECT_EQ(TestState(Doc()).packages[1].groupColour, wxColour(12, 34, 56));
    EXPECT_EQ(TestState(Doc()).packages[1].markerColour, wxColour(200, 100, 50));
    EXPECT_EQ(frame->m_markerColourButton->GetBackgroundColour(), wxColour(200, 100, 50));
}

// With no chooser installed, the buttons open the real wxColourDialog. wxTEST_DIALOG answers it
// and fails the test if it does not appear.
TEST_F(Settings, ColourButtonsShowTheColourDialog)
{
    AddListedPackage("a", 0);
    ASSERT_TRUE(SelectInList(0));
    const wxColour group = TestState(Doc()).packages[0].groupColour;
    wxTEST_DIALOG(SendClick(frame->m_groupColourButton), wxExpectDismissableModal<wxColourDialog>(wxID_CANCEL));
    EXPECT_EQ(TestState(Doc()).packages[0].groupColour, group);

    // Confirmed: whatever the native dialog reports lands in both the package and the button.
    wxTEST_DIALOG(SendClick(frame->m_markerColourButton), wxExpectDismissableModal<wxColourDialog>(wxID_OK));
    EXPECT_TRUE(TestState(Doc()).packages[0].markerColour.IsOk());
    EXPECT_EQ(frame->m_markerColourButton->GetBackgroundColour(), TestState(Doc()).packages[0].markerColour);
}

TEST_F(Settings, DeleteKeyInTheDataGridRemovesTheSelectedPoints)
{
    AddListedPackage("p", 5);
    ASSERT_TRUE(SelectInList(0));
    frame->m_dataGrid->SelectRow(1);
    // The second argument adds row 3 to the selection instead of replacing row 1. The check below
    // shows that the grid's selection has reached the document before the key is sent.
    frame->m_dataGrid->SelectRow(3, true);
    ASSERT_EQ(TestState(Doc()).packages[0].selectedRows, (std::vector<int>{1, 3}));

    // As the grid window passes its keys to the grid.
    EXPECT_TRUE(SendKey(frame->m_dataGrid, WXK_DELETE));
    const DataPackage& package = TestState(Doc()).packages[0];
    ASSERT_EQ(package.screenPoints.size(), 3u);
    // Removing rows 1 and 3 from points 0 to 4 leaves 0, 2 and 4, so index 1 now holds the former
    // point 2, at (2.5, 4). Afterwards the last remaining point, row 2, is selected.
    EXPECT_EQ(package.screenPoints[1], wxRealPoint(2.5, 4));
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 3);
    EXPECT_EQ(GridRows(), std::vector<int>{2});
    EXPECT_EQ(package.selectedRows, std::vector<int>{2});
}

TEST_F(Settings, OtherKeysInTheDataGridDoNothing)
{
    AddListedPackage("p", 5);
    ASSERT_TRUE(SelectInList(0));
    frame->m_dataGrid->SetGridCursor(2, 1);
    frame->m_dataGrid->SelectRow(2);
    // The grid's own handling would move the cursor on the arrow and paging keys. Taking the key
    // while the cursor stays at (2, 1) shows that this did not run. Backspace is among them
    // because it must not delete as Delete does.
    for (int key : {WXK_DOWN, WXK_UP, WXK_LEFT, WXK_RIGHT, WXK_PAGEDOWN, WXK_HOME, WXK_END, WXK_BACK, WXK_RETURN}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(SendKey(frame->m_dataGrid, key));
        EXPECT_EQ(frame->m_dataGrid->GetGridCursorRow(), 2);
        EXPECT_EQ(frame->m_dataGrid->GetGridCursorCol(), 1);
        EXPECT_EQ(TestState(Doc()).packages[0].screenPoints.size(), 5u);
        EXPECT_EQ(TestState(Doc()).packages[0].selectedRows, std::vector<int>{2});
    }
}

TEST_F(Settings, ClickedCellSelectsItsRowAsThePoint)
{
    AddListedPackage("p", 5);
    ASSERT_TRUE(SelectInList(0));
    // Selecting the package has selected its last point, row 4, so the 3 expected below can come
    // only from this event. The column plays no part.
    wxGridEvent cell(frame->m_dataGrid->GetId(), wxEVT_GRID_SELECT_CELL, frame->m_dataGrid, 3, 2);
    EXPECT_TRUE(Send(frame->m_dataGrid, cell));
    EXPECT_EQ(TestState(Doc()).packages[0].selectedRows, std::vector<int>{3});
}

TEST_F(Settings, LogarithmicScaleUnderAZeroIsRefusedWithAMessageAndTheValuesStay)
{
    // One zero for each axis: the real values become (0, 10) and (100, 0). Either scale choice is
    // then refused because of a value on its own axis, and on linear axes the zeros themselves are
    // accepted.
    ASSERT_TRUE(EditCalibrationCell(0, 2, "0"));
    ASSERT_TRUE(EditCalibrationCell(1, 3, "0"));
    const CalibrationSettings before = TestState(Doc()).settings;
    // Pairs each choice with the message that it must bring up, so that mixed-up axes are noticed.
    struct Case {
        wxChoice* choice;
        const char* message;
    };
    for (const Case& c :
         {Case{frame->m_xAxesScaleChoice, "A logarithmic X axis has no place for a value of 0 or less"},
          Case{frame->m_yAxesScaleChoice, "A logarithmic Y axis has no place for a value of 0 or less"}}) {
        wxTEST_DIALOG(EXPECT_TRUE(SendChoice(c.choice, 1)), wxExpectModal<wxMessageDialog>(wxOK).Describe(c.message));
        // SendChoice moved the choice to 1, so a 0 here means that the handler put it back.
        EXPECT_EQ(c.choice->GetSelection(), 0); // the choice shows the scale that stays
    }
    EXPECT_FALSE(Doc().Settings().xLog);
    EXPECT_FALSE(Doc().Settings().yLog);
    EXPECT_EQ(TestState(Doc()).settings, before);
    EXPECT_EQ(CalibrationGrid()->GetCellValue(0, 2), "0.00");

    // On a logarithmic axis, a typed 0 or less is refused the same way; the cell shows the value held.
    ASSERT_TRUE(EditCalibrationCell(0, 2, "5"));
    // The x values are now 5 and 100, so the X axis may become logarithmic; the zero that is still
    // among the y values does not matter to it.
    EXPECT_TRUE(SendChoice(frame->m_xAxesScaleChoice, 1));
    EXPECT_TRUE(Doc().Settings().xLog);
    wxTEST_DIALOG(EXPECT_TRUE(EditCalibrationCell(0, 2, "-1")), wxExpectModal<wxMessageDialog>(wxOK));
    EXPECT_EQ(TestState(Doc()).settings.calibReal[0].x, 5);
    EXPECT_EQ(CalibrationGrid()->GetCellValue(0, 2), "5.00");
}

TEST_F(Settings, ViewControlsForwardTheirValues)
{
    EXPECT_TRUE(SendSpin(frame->m_bitmapAngleSpin, -45));
    EXPECT_EQ(Doc().Settings().angle, -45.0);
    EXPECT_TRUE(SendChoice(frame->m_showGridChoice, 1));
    EXPECT_EQ(Doc().Settings().gridMode, 1);
    EXPECT_TRUE(SendChoice(frame->m_packageShownChoice, 2));
    EXPECT_EQ(Doc().Settings().packageShown, 2);

    wxToggleButton* pickMode = FrameTestAccess::pickModeButton(*frame);
    // The button itself is not pressed. The wanted state travels in the event's integer, 1 for on
    // and 0 for off.
    wxCommandEvent on(wxEVT_COMMAND_TOGGLEBUTTON_CLICKED);
    on.SetInt(1);
    EXPECT_TRUE(Send(pickMode, on));
    EXPECT_TRUE(canvas->IsPickMode());
    wxCommandEvent off(wxEVT_COMMAND_TOGGLEBUTTON_CLICKED);
    off.SetInt(0);
    EXPECT_TRUE(Send(pickMode, off));
    EXPECT_FALSE(canvas->IsPickMode());
}

TEST_F(Settings, ZoomWithoutAPictureChangesNothing)
{
    const wxSize virtualSize = canvas->GetVirtualSize();
    // The zoom is checked after each click, since a step in followed by a step out could cancel
    // and hide a change.
    EXPECT_TRUE(SendClick(FrameTestAccess::zoomInButton(*frame)));
    EXPECT_EQ(canvas->GetZoom(), 1.0);
    EXPECT_TRUE(SendClick(FrameTestAccess::zoomOutButton(*frame)));
    EXPECT_EQ(canvas->GetZoom(), 1.0);
    EXPECT_EQ(canvas->GetVirtualSize(), virtualSize);
}

} // namespace
