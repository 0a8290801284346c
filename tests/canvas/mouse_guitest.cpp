#include "guitest.h"

#include <algorithm>

#include <wx/uiaction.h>

namespace {

// Five points (10, 110), (20, 120) ... with real values (1000 + screen x, 2000 + screen y), so
// that every point, and its real value beside it, is told apart after insertions and deletions.
std::vector<wxRealPoint> ScreenPoints(int count)
{
    std::vector<wxRealPoint> points;
    for (int i = 0; i < count; ++i) points.push_back(wxRealPoint(10.0 * (i + 1), 100 + 10.0 * (i + 1)));
    return points;
}

class Mouse : public FrameTest
{
protected:
    // A package named name with count points, selected in the list box, the canvas and the grid.
    DataPackage& AddPackage(const wxString& name, int count)
    {
        Doc().AddPackage(name);
        frame->m_packageList->Append(name);
        const int index = TestState(Doc()).selectedPackage;
        frame->m_packageList->SetSelection(index);
        DataPackage& package = TestState(Doc()).packages[index];
        package.screenPoints = ScreenPoints(count);
        for (const wxRealPoint& p : package.screenPoints)
            package.realPoints.push_back(wxRealPoint(1000 + p.x, 2000 + p.y));
        frame->ShowPackageData(index);
        return package;
    }
    std::vector<int> GridRows() const
    {
        const wxArrayInt rows = frame->m_dataGrid->GetSelectedRows();
        return std::vector<int>(rows.begin(), rows.end());
    }
};

TEST_F(Mouse, MotionStoresTheImagePositionAndShowsIt)
{
    struct Case {
        double zoom;
        int viewX, viewY;
        int decimals;
        int px, py;
        double x, y;
        const char* text;
    };
    const Case cases[] = {
        // The middle of window pixel j (scroll included) is image position (j + 0.5) / zoom - 0.5,
        // so that the middle of a zoomed image pixel i is i at every zoom.
        {2, 3, 1, 0, 100, 40, 124.75, 44.75, "125,45"},
        {2, 3, 1, 2, 100, 40, 124.75, 44.75, "124.75,44.75"},
        {1, 0, 0, 2, 7, 9, 7, 9, "7.00,9.00"},
        {0.5, 1, 2, 1, 3, 0, 106.5, 200.5, "106.5,200.5"},
        {4, 0, 0, 3, 1, 3, -0.125, 0.375, "-0.125,0.375"},
        {4, 0, 0, 3, 41, 42, 9.875, 10.125, "9.875,10.125"},
    };
    canvas->SetScrollRate(50, 50);
    canvas->SetVirtualSize(5000, 5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GUIPanelTestAccess::zoom(*canvas) = c.zoom;
        Doc().SetDecimals(c.decimals);
        canvas->Scroll(c.viewX, c.viewY);
        int vx = -1, vy = -1;
        canvas->GetViewStart(&vx, &vy);
        ASSERT_EQ(vx, c.viewX);
        ASSERT_EQ(vy, c.viewY);

        MoveTo(c.px, c.py);
        EXPECT_DOUBLE_EQ(canvas->GetMouseX(), c.x);
        EXPECT_DOUBLE_EQ(canvas->GetMouseY(), c.y);
        EXPECT_EQ(frame->m_statusBar->GetStatusText(1), c.text);
    }
}

TEST_F(Mouse, PickModeSetsTheCursor)
{
    canvas->SetTool(ToolKind::Pick);
    EXPECT_TRUE(canvas->IsPickMode());
    EXPECT_TRUE(canvas->GetCursor().IsSameAs(*wxCROSS_CURSOR));
    canvas->SetTool(ToolKind::Select);
    EXPECT_FALSE(canvas->IsPickMode());
    EXPECT_TRUE(canvas->GetCursor().IsSameAs(*wxSTANDARD_CURSOR));
}

// A release in Pick Mode reaches the document, and the grid shows the new point in its place
// among the others, selected. Where a pick goes is the document's rule (after the largest
// selected row); this is one case of it, with two rows selected in the middle of the package.
TEST_F(Mouse, ReleaseInsertsThePickAndTheGridShowsItSelectedInItsRow)
{
    AddPackage("p", 5);
    Doc().SetSelectedPoints(0, {3, 1});
    canvas->SetTool(ToolKind::Pick);

    MoveTo(333, 222);
    Release();

    const DataPackage& after = TestState(Doc()).packages[0];
    ASSERT_EQ(after.screenPoints.size(), 6u);
    EXPECT_EQ(after.screenPoints[4], wxRealPoint(333, 222));
    // The rows before the new one are unchanged, the new row shows the position and its real
    // value (the default calibration maps it to itself), the last point moved down a row.
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 6);
    const char* const rows[][4] = {
        {"40.00", "140.00", "1040.00", "2140.00"},
        {"333.00", "222.00", "333.00", "222.00"},
        {"50.00", "150.00", "1050.00", "2150.00"},
    };
    for (int row = 3; row < 6; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(frame->m_dataGrid->GetCellValue(row, col), rows[row - 3][col]) << row << "," << col;
    // The new row is the selection of the grid and of the package.
    EXPECT_EQ(GridRows(), std::vector<int>{4});
    EXPECT_EQ(after.selectedRows, std::vector<int>{4});
}

// The entry -1 that a package read without points holds names no row: the pick goes to the front.
TEST_F(Mouse, PickWithTheSelectionOfAPackageReadWithoutPointsGoesToTheFront)
{
    DataPackage& package = AddPackage("p", 3);
    package.selectedRows = {-1};
    canvas->SetTool(ToolKind::Pick);

    MoveTo(333, 222);
    Release();

    const DataPackage& after = TestState(Doc()).packages[0];
    ASSERT_EQ(after.screenPoints.size(), 4u);
    EXPECT_EQ(after.screenPoints[0], wxRealPoint(333, 222));
    EXPECT_EQ(after.screenPoints[1], wxRealPoint(10, 110));
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 4);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), "333.00");
    EXPECT_EQ(GridRows(), std::vector<int>{0});
    EXPECT_EQ(after.selectedRows, std::vector<int>{0});
}

// Picking along a long curve, and deleting near its end, keeps the row in question in view:
// the refill of the grid would otherwise leave it scrolled to the top, away from the new row.
TEST_F(Mouse, PickAndDeleteKeepTheSelectedRowInView)
{
    frame->SetSize(1043, 756);
    Pump();
    DataPackage& package = AddPackage("long", 200);
    package.selectedRows = {199};
    canvas->SetTool(ToolKind::Pick);
    MoveTo(333, 222);
    Release();
    Pump();
    ASSERT_EQ(GridRows(), std::vector<int>{200});
    EXPECT_TRUE(frame->m_dataGrid->IsVisible(200, 0, false));

    Doc().SetSelectedPoints(0, {150});
    Doc().DeleteSelectedPoints();
    Pump();
    ASSERT_EQ(GridRows(), std::vector<int>{150});
    EXPECT_TRUE(frame->m_dataGrid->IsVisible(150, 0, false));
}

// A second release without a move (a double click) reaches the document's repeat check with the
// position of the last move: nothing is added and the grid keeps its row. After a move the next
// release picks again.
TEST_F(Mouse, SecondReleaseWithoutAMoveAddsNothing)
{
    AddPackage("first", 0);
    canvas->SetTool(ToolKind::Pick);
    MoveTo(40, 50);
    Release();
    Release();
    EXPECT_EQ(TestState(Doc()).packages[0].screenPoints.size(), 1u);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 1);

    MoveTo(40, 51);
    Release();
    EXPECT_EQ(TestState(Doc()).packages[0].screenPoints.size(), 2u);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 2);
}

TEST_F(Mouse, ReleaseWithoutPickModeOrPackageAddsNothing)
{
    AddPackage("p", 2);
    MoveTo(40, 50);
    Release(); // pick mode off
    EXPECT_EQ(TestState(Doc()).packages[0].screenPoints.size(), 2u);

    canvas->SetTool(ToolKind::Pick);
    TestState(Doc()).selectedPackage = -1;
    Release();
    TestState(Doc()).selectedPackage = 1;
    Release();
    EXPECT_EQ(TestState(Doc()).packages[0].screenPoints.size(), 2u);
    EXPECT_EQ(TestState(Doc()).packages[0].realPoints.size(), 2u);
}

// The canvas passes the grid's rows on to the document, which keeps only the rows that name
// points of a package that exists; the grid shows the selection kept.
TEST_F(Mouse, SetSelectedPointsKeepsOnlyRowsThatNamePointsAndTheGridShowsThem)
{
    DataPackage& package = AddPackage("p", 4);
    Doc().SetSelectedPoints(0, {5, -1, 2});
    EXPECT_EQ(package.selectedRows, std::vector<int>{2});
    EXPECT_EQ(GridRows(), std::vector<int>{2});
    Doc().SetSelectedPoints(0, {3, 0});
    EXPECT_EQ(package.selectedRows, (std::vector<int>{3, 0}));
    std::vector<int> shown = GridRows();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{0, 3}));
    EXPECT_EQ(Doc().LastSelectedPoint(), 3);

    Doc().SetSelectedPoints(1, {1});
    Doc().SetSelectedPoints(-1, {1});
    EXPECT_EQ(package.selectedRows, (std::vector<int>{3, 0}));
    TestState(Doc()).selectedPackage = -1;
    EXPECT_EQ(Doc().LastSelectedPoint(), -1);
}

// The canvas's Delete reaches the document, and the grid shows the points left, with the real
// value of each beside it, and the next selection. Which row is selected afterwards is the
// document's rule; this is one case of it, two rows in the order the grid reports them.
TEST_F(Mouse, DeleteShowsThePointsLeftAndTheNextSelectionInTheGrid)
{
    AddPackage("p", 5);
    Doc().SetSelectedPoints(0, {1, 3});

    Doc().DeleteSelectedPoints();

    const DataPackage& after = TestState(Doc()).packages[0];
    ASSERT_EQ(after.screenPoints.size(), 3u);
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 3);
    const char* const rows[][4] = {
        {"10.00", "110.00", "1010.00", "2110.00"},
        {"30.00", "130.00", "1030.00", "2130.00"},
        {"50.00", "150.00", "1050.00", "2150.00"},
    };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(frame->m_dataGrid->GetCellValue(row, col), rows[row][col]) << row << "," << col;
    EXPECT_EQ(GridRows(), std::vector<int>{2});
    EXPECT_EQ(after.selectedRows, std::vector<int>{2});
}

// One selected point that is the package's only one: nothing is left to select.
TEST_F(Mouse, DeletingTheOnlyPointEmptiesTheGridAndTheSelection)
{
    AddPackage("p", 1);
    Doc().SetSelectedPoints(0, {0});
    Doc().DeleteSelectedPoints();
    const DataPackage& after = TestState(Doc()).packages[0];
    EXPECT_TRUE(after.screenPoints.empty());
    EXPECT_TRUE(after.realPoints.empty());
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);
    EXPECT_TRUE(GridRows().empty());
    EXPECT_TRUE(after.selectedRows.empty());
}

// The entry -1 that a package read without points holds names no point: Delete removes nothing
// and drops the entry.
TEST_F(Mouse, DeleteWithTheSelectionOfAPackageReadWithoutPointsKeepsEveryPoint)
{
    DataPackage& package = AddPackage("p", 3);
    const std::vector<wxRealPoint> before = package.screenPoints;
    package.selectedRows = {-1};
    Doc().DeleteSelectedPoints();
    const DataPackage& after = TestState(Doc()).packages[0];
    EXPECT_EQ(after.screenPoints, before);
    EXPECT_EQ(after.realPoints.size(), 3u);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 3);
    EXPECT_TRUE(after.selectedRows.empty());
}

TEST_F(Mouse, DeleteWithoutASelectedPackageChangesNothing)
{
    DataPackage& package = AddPackage("p", 3);
    package.selectedRows = {1};
    TestState(Doc()).selectedPackage = -1;
    Doc().DeleteSelectedPoints();
    EXPECT_EQ(package.screenPoints.size(), 3u);
    EXPECT_EQ(package.selectedRows, std::vector<int>{1});
}

TEST_F(Mouse, ScrollEventsStillScrollTheWindow)
{
    canvas->SetScrollRate(50, 50);
    canvas->SetVirtualSize(5000, 5000);
    canvas->Scroll(0, 0);
    struct Case {
        wxEventType type;
        int orientation;
        int position;
    };
    const Case cases[] = {
        {wxEVT_SCROLLWIN_LINEDOWN, wxVERTICAL, 0},   {wxEVT_SCROLLWIN_LINEDOWN, wxHORIZONTAL, 0},
        {wxEVT_SCROLLWIN_THUMBTRACK, wxVERTICAL, 7}, {wxEVT_SCROLLWIN_THUMBRELEASE, wxHORIZONTAL, 4},
        {wxEVT_SCROLLWIN_LINEUP, wxVERTICAL, 0},     {wxEVT_SCROLLWIN_TOP, wxHORIZONTAL, 0},
    };
    const int expected[][2] = {{0, 1}, {1, 1}, {1, 7}, {4, 7}, {4, 6}, {0, 6}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        wxScrollWinEvent event(cases[i].type, cases[i].position, cases[i].orientation);
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
        int vx = -1, vy = -1;
        canvas->GetViewStart(&vx, &vy);
        EXPECT_EQ(vx, expected[i][0]) << i;
        EXPECT_EQ(vy, expected[i][1]) << i;
    }
}

// The typical request: Pick Mode on, a move and a release, and the grid's row selection coming
// back as the package's point selection (the highlight).
TEST_F(Mouse, PickEndToEndThroughTheMainWindow)
{
    AddPackage("curve", 0);
    wxToggleButton* pickMode = FrameTestAccess::pickModeButton(*frame);
    pickMode->SetValue(true);
    SendCommand(pickMode, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, -1, true);
    ASSERT_TRUE(canvas->IsPickMode());

    MoveTo(120, 80);
    Release();
    MoveTo(60, 30);
    Release();

    const DataPackage& package = TestState(Doc()).packages[0];
    ASSERT_EQ(package.screenPoints.size(), 2u);
    EXPECT_EQ(package.screenPoints[1], wxRealPoint(60, 30)); // after the first, which was selected
    EXPECT_EQ(frame->m_statusBar->GetStatusText(1), "60.00,30.00");
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 2);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), "120.00");
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(1, 3), "30.00");
    EXPECT_EQ(GridRows(), std::vector<int>{1});
    EXPECT_EQ(package.selectedRows, std::vector<int>{1});
}

} // namespace

namespace {

// The same with real pointer input from the X server, as far as the window manager lets it.
TEST_F(Mouse, PickWithRealPointerInput)
{
    AddPackage("curve", 0);
    canvas->SetTool(ToolKind::Pick);
    frame->Raise();
    canvas->SetSize(400, 300);
    Pump();

    wxUIActionSimulator simulator;
    const wxPoint target = canvas->ClientToScreen(wxPoint(37, 23));
    simulator.MouseMove(target);
    const wxMilliClock_t moveDeadline = wxGetLocalTimeMillis() + 2000;
    while (canvas->GetMouseX() != 37 && wxGetLocalTimeMillis() < moveDeadline) {
        wxYield();
        wxMilliSleep(5);
    }
    simulator.MouseClick();
    const wxMilliClock_t clickDeadline = wxGetLocalTimeMillis() + 2000;
    while (TestState(Doc()).packages[0].screenPoints.empty() && wxGetLocalTimeMillis() < clickDeadline) {
        wxYield();
        wxMilliSleep(5);
    }

    const DataPackage& package = TestState(Doc()).packages[0];
    ASSERT_EQ(package.screenPoints.size(), 1u);
    EXPECT_EQ(package.screenPoints[0], wxRealPoint(37, 23));
    EXPECT_EQ(frame->m_statusBar->GetStatusText(1), "37.00,23.00");
    EXPECT_EQ(GridRows(), std::vector<int>{0});
    EXPECT_EQ(package.selectedRows, std::vector<int>{0});
}

} // namespace
