#include "guitest.h"

#include <wx/uiaction.h>

namespace {

// Five points (10, 110), (20, 120) ... with real values (1000 + screen x, 2000 + screen y), so
// that every point, and its real value beside it, is told apart after insertions and deletions.
std::vector<wxRealPoint> ScreenPoints(int count)
{
    std::vector<wxRealPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back(wxRealPoint(10.0 * (i + 1), 100 + 10.0 * (i + 1)));
    return points;
}

class Mouse : public FrameTest
{
protected:
    // A package named name with count points, selected in the list box, the canvas and the grid.
    DataPackage& AddPackage(const wxString& name, int count)
    {
        canvas->AddPackage(name);
        frame->m_packageList->Append(name);
        const int index = TestState(*canvas).selectedPackage;
        frame->m_packageList->SetSelection(index);
        DataPackage& package = TestState(*canvas).packages[index];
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
    struct Case
    {
        double zoom;
        int viewX, viewY;
        int decimals;
        int px, py;
        double x, y;
        const char* text;
    };
    const Case cases[] = {
        {2, 3, 1, 0, 100, 40, 125, 45, "125,45"},
        {2, 3, 1, 2, 100, 40, 125, 45, "125.00,45.00"},
        {1, 0, 0, 2, 7, 9, 7, 9, "7.00,9.00"},
        {0.5, 1, 2, 1, 3, 0, 106, 200, "106.0,200.0"},
        {4, 0, 0, 3, 1, 3, 0.25, 0.75, "0.250,0.750"},
    };
    canvas->SetScrollRate(50, 50);
    canvas->SetVirtualSize(5000, 5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GUIPanelTestAccess::zoom(*canvas) = c.zoom;
        canvas->SetDecimals(c.decimals);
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
    canvas->SetPickMode(true);
    EXPECT_TRUE(canvas->IsPickMode());
    EXPECT_TRUE(canvas->GetCursor().IsSameAs(*wxCROSS_CURSOR));
    canvas->SetPickMode(false);
    EXPECT_FALSE(canvas->IsPickMode());
    EXPECT_TRUE(canvas->GetCursor().IsSameAs(*wxSTANDARD_CURSOR));
}

TEST_F(Mouse, PickInsertsAfterTheLastSelectedPoint)
{
    struct Case
    {
        const char* name;
        std::vector<int> selected;
        int inserted; // index of the new point, and the row selected afterwards
    };
    const Case cases[] = {
        {"after row 2", {2}, 3},
        {"after the largest of several", {3, 1}, 4},
        {"after the last", {4}, 5},
        {"front with no selection", {}, 0},
        {"front after reading a package without points", {-1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->Reset();
        frame->m_packageList->Clear();
        DataPackage& package = AddPackage("p", 5);
        package.selectedRows = c.selected;
        const std::vector<wxRealPoint> before = package.screenPoints;
        canvas->SetPickMode(true);

        MoveTo(333, 222);
        Release();

        const DataPackage& after = TestState(*canvas).packages[0];
        ASSERT_EQ(after.screenPoints.size(), 6u);
        ASSERT_EQ(after.realPoints.size(), 6u);
        EXPECT_EQ(after.screenPoints[c.inserted], wxRealPoint(333, 222));
        // The default calibration maps the position to itself.
        EXPECT_EQ(after.realPoints[c.inserted], wxRealPoint(333, 222));
        for (int i = 0; i < 6; ++i) {
            if (i == c.inserted)
                continue;
            const wxRealPoint& old = before[i < c.inserted ? i : i - 1];
            EXPECT_EQ(after.screenPoints[i], old) << i;
            EXPECT_EQ(after.realPoints[i], wxRealPoint(1000 + old.x, 2000 + old.y)) << i;
        }
        // The selected row came back from the grid and became the package's selection.
        EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 6);
        EXPECT_EQ(GridRows(), std::vector<int>{c.inserted});
        EXPECT_EQ(after.selectedRows, std::vector<int>{c.inserted});
        EXPECT_EQ(frame->m_dataGrid->GetCellValue(c.inserted, 0), "333.00");
    }
}

// Picking along a long curve, and deleting near its end, keeps the row in question in view:
// the refill of the grid would otherwise leave it scrolled to the top, away from the new row.
TEST_F(Mouse, PickAndDeleteKeepTheSelectedRowInView)
{
    frame->SetSize(1043, 756);
    Pump();
    DataPackage& package = AddPackage("long", 200);
    package.selectedRows = {199};
    canvas->SetPickMode(true);
    MoveTo(333, 222);
    Release();
    Pump();
    ASSERT_EQ(GridRows(), std::vector<int>{200});
    EXPECT_TRUE(frame->m_dataGrid->IsVisible(200, 0, false));

    canvas->SetSelectedPoints(0, {150});
    canvas->DeleteSelectedPoints();
    Pump();
    ASSERT_EQ(GridRows(), std::vector<int>{150});
    EXPECT_TRUE(frame->m_dataGrid->IsVisible(150, 0, false));
}

TEST_F(Mouse, ReleaseAtTheLastPickPositionAddsNothingEvenInAnotherPackage)
{
    AddPackage("first", 0);
    canvas->SetPickMode(true);
    MoveTo(40, 50);
    Release();
    Release(); // without moving
    EXPECT_EQ(TestState(*canvas).packages[0].screenPoints.size(), 1u);

    DataPackage& second = AddPackage("second", 2);
    MoveTo(41, 50);
    MoveTo(40, 50); // away and back to the very same position
    Release();
    EXPECT_EQ(second.screenPoints.size(), 2u);

    MoveTo(40, 51);
    Release();
    EXPECT_EQ(TestState(*canvas).packages[1].screenPoints.size(), 3u);
}

TEST_F(Mouse, ReleaseWithoutPickModeOrPackageAddsNothing)
{
    AddPackage("p", 2);
    MoveTo(40, 50);
    Release(); // pick mode off
    EXPECT_EQ(TestState(*canvas).packages[0].screenPoints.size(), 2u);

    canvas->SetPickMode(true);
    TestState(*canvas).selectedPackage = -1;
    Release();
    TestState(*canvas).selectedPackage = 1;
    Release();
    EXPECT_EQ(TestState(*canvas).packages[0].screenPoints.size(), 2u);
    EXPECT_EQ(TestState(*canvas).packages[0].realPoints.size(), 2u);
}

TEST_F(Mouse, SetSelectedPointsKeepsOnlyRowsThatNamePoints)
{
    DataPackage& package = AddPackage("p", 4);
    canvas->SetSelectedPoints(0, {5, -1, 2});
    EXPECT_EQ(package.selectedRows, std::vector<int>{2});
    canvas->SetSelectedPoints(0, {3, 0});
    EXPECT_EQ(package.selectedRows, (std::vector<int>{3, 0}));
    EXPECT_EQ(canvas->GetLastSelectedPoint(), 3);

    canvas->SetSelectedPoints(1, {1});
    canvas->SetSelectedPoints(-1, {1});
    EXPECT_EQ(package.selectedRows, (std::vector<int>{3, 0}));
    TestState(*canvas).selectedPackage = -1;
    EXPECT_EQ(canvas->GetLastSelectedPoint(), -1);

    // Deleting after the filter erases only the point that exists.
    TestState(*canvas).selectedPackage = 0;
    const wxRealPoint kept = package.screenPoints[3];
    canvas->SetSelectedPoints(0, {5, -1, 2});
    canvas->DeleteSelectedPoints();
    ASSERT_EQ(package.screenPoints.size(), 3u);
    EXPECT_EQ(package.screenPoints[2], kept);
    EXPECT_EQ(package.selectedRows, std::vector<int>{2});
}

TEST_F(Mouse, DeleteRemovesTheSelectedPointsAndSelectsTheNextRow)
{
    struct Case
    {
        const char* name;
        int count;
        std::vector<int> selected;
        std::vector<int> kept;     // original indices of the points left, in order
        std::vector<int> selectAfter;
    };
    const Case cases[] = {
        {"rows 1 and 3 of five", 5, {1, 3}, {0, 2, 4}, {2}},
        {"rows 3 and 1 of five", 5, {3, 1}, {0, 2, 4}, {2}},
        {"one row: its successor", 5, {2}, {0, 1, 3, 4}, {2}},
        {"only the last row", 5, {4}, {0, 1, 2, 3}, {3}},
        {"nothing selected", 5, {}, {0, 1, 2, 3, 4}, {}},
        {"the only point", 1, {0}, {}, {}},
        {"all of them", 3, {0, 1, 2}, {}, {}},
        {"an entry from a package read without points", 3, {-1}, {0, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->Reset();
        frame->m_packageList->Clear();
        DataPackage& package = AddPackage("p", c.count);
        const std::vector<wxRealPoint> before = package.screenPoints;
        package.selectedRows = c.selected;

        canvas->DeleteSelectedPoints();

        const DataPackage& after = TestState(*canvas).packages[0];
        ASSERT_EQ(after.screenPoints.size(), c.kept.size());
        ASSERT_EQ(after.realPoints.size(), c.kept.size());
        for (size_t i = 0; i < c.kept.size(); ++i) {
            const wxRealPoint& old = before[c.kept[i]];
            EXPECT_EQ(after.screenPoints[i], old) << i;
            EXPECT_EQ(after.realPoints[i], wxRealPoint(1000 + old.x, 2000 + old.y)) << i;
        }
        EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), static_cast<int>(c.kept.size()));
        EXPECT_EQ(GridRows(), c.selectAfter);
        EXPECT_EQ(after.selectedRows, c.selectAfter);
    }
}

TEST_F(Mouse, DeleteWithoutASelectedPackageChangesNothing)
{
    DataPackage& package = AddPackage("p", 3);
    package.selectedRows = {1};
    TestState(*canvas).selectedPackage = -1;
    canvas->DeleteSelectedPoints();
    EXPECT_EQ(package.screenPoints.size(), 3u);
    EXPECT_EQ(package.selectedRows, std::vector<int>{1});
}

TEST_F(Mouse, ScrollEventsStillScrollTheWindow)
{
    canvas->SetScrollRate(50, 50);
    canvas->SetVirtualSize(5000, 5000);
    canvas->Scroll(0, 0);
    struct Case
    {
        wxEventType type;
        int orientation;
        int position;
    };
    const Case cases[] = {
        {wxEVT_SCROLLWIN_LINEDOWN, wxVERTICAL, 0},
        {wxEVT_SCROLLWIN_LINEDOWN, wxHORIZONTAL, 0},
        {wxEVT_SCROLLWIN_THUMBTRACK, wxVERTICAL, 7},
        {wxEVT_SCROLLWIN_THUMBRELEASE, wxHORIZONTAL, 4},
        {wxEVT_SCROLLWIN_LINEUP, wxVERTICAL, 0},
        {wxEVT_SCROLLWIN_TOP, wxHORIZONTAL, 0},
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

    const DataPackage& package = TestState(*canvas).packages[0];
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
    canvas->SetPickMode(true);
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
    while (TestState(*canvas).packages[0].screenPoints.empty() && wxGetLocalTimeMillis() < clickDeadline) {
        wxYield();
        wxMilliSleep(5);
    }

    const DataPackage& package = TestState(*canvas).packages[0];
    ASSERT_EQ(package.screenPoints.size(), 1u);
    EXPECT_EQ(package.screenPoints[0], wxRealPoint(37, 23));
    EXPECT_EQ(frame->m_statusBar->GetStatusText(1), "37.00,23.00");
    EXPECT_EQ(GridRows(), std::vector<int>{0});
    EXPECT_EQ(package.selectedRows, std::vector<int>{0});
}

} // namespace
