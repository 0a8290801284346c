// The data grid takes its cells from DataGridTable; a grid of stored texts, filled cell by cell,
// must look and behave the same: row count, every text, every alignment, the selection and the
// selection events the frame's handlers rely on.
#include "guitest.h"

#include <algorithm>
#include <functional>

#include <wx/grid.h>

#include "app/datagridtable.h"
#include "core/datapackage.h"
#include "core/numbers.h"

namespace {

DataPackage MakePackage(int points, double scale)
{
    DataPackage package;
    for (int i = 0; i < points; ++i) {
        package.screenPoints.emplace_back(i * 12.345 * scale, -i * 0.5 * scale + 7.125);
        package.realPoints.emplace_back(i / 3.0 * scale, 1e6 - i * scale * 2.5);
    }
    return package;
}

// The grid filled the plain way: delete every row, append one per point, four texts and four
// alignments per row.
void PlainFill(wxGrid& grid, const DataPackage& package, int decimals)
{
    if (grid.GetNumberRows() > 0)
        grid.DeleteRows(0, grid.GetNumberRows());
    const int rows = static_cast<int>(package.screenPoints.size());
    if (rows == 0)
        return;
    grid.AppendRows(rows);
    for (int i = 0; i < rows; ++i) {
        grid.SetCellValue(i, 0, FormatNumber(package.screenPoints[i].x, decimals));
        grid.SetCellValue(i, 1, FormatNumber(package.screenPoints[i].y, decimals));
        grid.SetCellValue(i, 2, FormatNumber(package.realPoints[i].x, decimals));
        grid.SetCellValue(i, 3, FormatNumber(package.realPoints[i].y, decimals));
        for (int col = 0; col < 4; ++col) grid.SetCellAlignment(i, col, wxALIGN_RIGHT, wxALIGN_CENTRE);
    }
}

void ExpectSameGrid(wxGrid& fast, wxGrid& plain, const std::string& step)
{
    ASSERT_EQ(fast.GetNumberRows(), plain.GetNumberRows()) << step;
    ASSERT_EQ(fast.GetNumberCols(), plain.GetNumberCols()) << step;
    for (int row = 0; row < plain.GetNumberRows(); ++row) {
        for (int col = 0; col < plain.GetNumberCols(); ++col) {
            EXPECT_EQ(fast.GetCellValue(row, col), plain.GetCellValue(row, col)) << step << " " << row << "," << col;
            int fh = 0, fv = 0, ph = 0, pv = 0;
            fast.GetCellAlignment(row, col, &fh, &fv);
            plain.GetCellAlignment(row, col, &ph, &pv);
            EXPECT_EQ(fh, ph) << step << " " << row << "," << col;
            EXPECT_EQ(fv, pv) << step << " " << row << "," << col;
        }
    }
    EXPECT_EQ(fast.GetSelectedRows(), plain.GetSelectedRows()) << step;
}

// The same cursor cell and scroll position.
void ExpectSamePlace(wxGrid& fast, wxGrid& plain)
{
    EXPECT_EQ(fast.GetGridCursorRow(), plain.GetGridCursorRow());
    EXPECT_EQ(fast.GetGridCursorCol(), plain.GetGridCursorCol());
    int fx = -1, fy = -1, px = -2, py = -2;
    fast.GetViewStart(&fx, &fy);
    plain.GetViewStart(&px, &py);
    EXPECT_EQ(fx, px);
    EXPECT_EQ(fy, py);
}

class DataGridTableTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The plain grid is built as the window builds its grids.
        plain = new wxGrid(frame, wxID_ANY);
        plain->CreateGrid(0, 4, wxGrid::wxGridSelectRows);
        plain->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_TOP);
        plain->EnableEditing(false);
        for (wxGrid* grid : {plain, frame->m_dataGrid})
            grid->Bind(wxEVT_GRID_RANGE_SELECT, [this, grid](wxGridRangeSelectEvent& event) {
                events[grid].push_back({event.Selecting(), event.GetTopRow(), event.GetBottomRow()});
                event.Skip();
            });
    }

    // Shows package through the frame (the fast path) and fills the plain grid with it.
    void Show(const DataPackage& package, int decimals)
    {
        frame->m_gridDecimals = decimals;
        TestState(Doc()).packages = {package};
        frame->ShowPackageData(0);
        PlainFill(*plain, package, decimals);
    }

    wxGrid* plain = nullptr;
    std::map<wxGrid*, std::vector<std::tuple<bool, int, int>>> events;
};

TEST_F(DataGridTableTest, FillsAsTheCellByCellGridDoes)
{
    struct Step {
        int points;
        double scale;
        int decimals;
        int selectRow; // selected in both grids after the fill, -1 for none
    };
    const Step steps[] = {
        {5, 1.0, 2, 3}, {3, -2.0, 0, -1}, {0, 1.0, 2, -1}, {7, 1e-3, 10, 6}, {7, 1e-3, 10, 0}, {1, 123.0, 4, 0},
    };
    wxGrid& fast = *frame->m_dataGrid;
    for (const Step& step : steps) {
        const std::string name = "points " + std::to_string(step.points) + " decimals " + std::to_string(step.decimals);
        Show(MakePackage(step.points, step.scale), step.decimals);
        ExpectSameGrid(fast, *plain, name);
        if (step.selectRow >= 0) {
            fast.SelectRow(step.selectRow);
            plain->SelectRow(step.selectRow);
        }
        ExpectSameGrid(fast, *plain, name + " selected");
    }
    EXPECT_EQ(events[&fast], events[plain]);
    EXPECT_FALSE(events[plain].empty());
}

TEST_F(DataGridTableTest, RowsAddedAndDeletedByTheGridItselfBehaveAsStoredTexts)
{
    wxGrid& fast = *frame->m_dataGrid;
    Show(MakePackage(4, 1.0), 2);
    for (wxGrid* grid : {&fast, plain}) {
        grid->DeleteRows(1, 1);
        grid->AppendRows(2);
        grid->SetCellValue(4, 1, "keep");
        grid->SetCellValue(0, 0, "over");
        grid->DeleteRows(3, 1);
        grid->SetCellAlignment(1, 2, wxALIGN_LEFT, wxALIGN_BOTTOM);
        grid->SetCellBackgroundColour(2, 3, *wxGREEN);
    }
    ExpectSameGrid(fast, *plain, "edited");
    EXPECT_EQ(fast.GetCellBackgroundColour(2, 3), plain->GetCellBackgroundColour(2, 3));
    EXPECT_EQ(fast.GetCellBackgroundColour(1, 3), plain->GetCellBackgroundColour(1, 3));
    EXPECT_EQ(fast.GetCellValue(3, 1), "keep");

    Show(MakePackage(2, 3.0), 1);
    ExpectSameGrid(fast, *plain, "refilled");
}

// A pick inserts one point and a deletion removes one; the table then moves one row instead of
// the grid rebuilding all of them. Whatever the grid showed before (scrolled, cursor moved, a row
// selected), it must end as the refilled grid does: texts, alignments, selection, the selection
// events, cursor and scroll position. Changes that are not one row inserted or deleted take the
// refill and must end the same too.
TEST_F(DataGridTableTest, OnePointInsertedOrDeletedEndsAsARefill)
{
    enum Change { Insert, Delete, MoveOne, InsertTwo, NegativeZero, Decimals };
    struct Case {
        const char* name;
        Change change;
        int at;        // the point inserted, deleted or changed
        int scrollTo;  // the row scrolled into view first
        int cursorRow; // the grid cursor first
        int selectRow; // selected after the change, as the canvas does
    };
    const Case cases[] = {
        {"insert in the middle", Insert, 20, 35, 0, 20},
        {"insert at the start", Insert, 0, 0, 3, 0},
        {"insert at the end", Insert, 40, 39, 39, 40},
        {"delete in the middle", Delete, 12, 30, 5, 12},
        {"delete the first", Delete, 0, 0, 0, 0},
        {"delete the last", Delete, 39, 39, 39, 38},
        {"one point moved", MoveOne, 7, 10, 0, 7},
        {"two points inserted", InsertTwo, 5, 0, 0, 6},
        {"a zero becomes negative zero", NegativeZero, 0, 0, 0, 1},
        {"other decimals", Decimals, 3, 20, 0, 3},
    };
    wxGrid& fast = *frame->m_dataGrid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataPackage package = MakePackage(40, 1.0);
        package.screenPoints[0] = wxRealPoint(0.0, 0.0);
        Show(package, 2);
        plain->SetSize(fast.GetSize());
        for (wxGrid* grid : {&fast, plain}) {
            grid->MakeCellVisible(c.scrollTo, 0);
            grid->SetGridCursor(c.cursorRow, 1);
            grid->SelectRow(c.cursorRow);
        }
        ExpectSameGrid(fast, *plain, std::string(c.name) + " before");

        const wxRealPoint added(-3.5, 1234.5678);
        int decimals = 2;
        switch (c.change) {
        case Insert:
            package.screenPoints.insert(package.screenPoints.begin() + c.at, added);
            package.realPoints.insert(package.realPoints.begin() + c.at, added * 2);
            break;
        case Delete:
            package.screenPoints.erase(package.screenPoints.begin() + c.at);
            package.realPoints.erase(package.realPoints.begin() + c.at);
            break;
        case MoveOne:
            package.screenPoints[c.at] = added;
            break;
        case InsertTwo:
            package.screenPoints.insert(package.screenPoints.begin() + c.at, 2, added);
            package.realPoints.insert(package.realPoints.begin() + c.at, 2, added);
            break;
        case NegativeZero:
            package.screenPoints[c.at] = wxRealPoint(-0.0, 0.0);
            package.screenPoints.push_back(added);
            package.realPoints.push_back(added);
            break;
        case Decimals:
            decimals = 3;
            package.screenPoints.erase(package.screenPoints.begin() + c.at);
            package.realPoints.erase(package.realPoints.begin() + c.at);
            break;
        }
        events.clear();
        Show(package, decimals);
        fast.SelectRow(c.selectRow);
        plain->SelectRow(c.selectRow);
        ExpectSameGrid(fast, *plain, c.name);
        ExpectSamePlace(fast, *plain);
        EXPECT_EQ(events[&fast], events[plain]);
        if (c.change == NegativeZero) {
            EXPECT_EQ(fast.GetCellValue(0, 0), "-0.00");
        }
    }
}

// The document's notices move the rows that changed; the grid must end as a refill of what the
// document holds: texts, alignments, selection, cursor and scroll position.
TEST_F(DataGridTableTest, RowsMovedByTheDocumentsNoticesEndAsARefill)
{
    Document& doc = Doc();
    std::vector<DataPackage> packages = {MakePackage(40, 1.0)};
    doc.Load(packages, CalibrationSettings(), wxImage(), wxString());
    wxGrid& fast = *frame->m_dataGrid;
    plain->SetSize(fast.GetSize());
    auto range = [](int first, int count) {
        std::vector<int> rows;
        for (int i = 0; i < count; ++i) rows.push_back(first + i);
        return rows;
    };
    struct Step {
        const char* name;
        std::function<void()> edit;
    };
    const Step steps[] = {
        {"pick after row 12",
         [&] {
             doc.SetSelectedPoints(0, {12});
             doc.PickPoint(1.25, -2.5);
         }},
        {"pick before the first",
         [&] {
             doc.SetSelectedPoints(0, {});
             doc.PickPoint(3.5, 4);
         }},
        {"delete one in the middle",
         [&] {
             doc.SetSelectedPoints(0, {20});
             doc.DeleteSelectedPoints();
         }},
        {"delete the last",
         [&] {
             doc.SetSelectedPoints(0, {40});
             doc.DeleteSelectedPoints();
         }},
        {"delete a range",
         [&] {
             doc.SetSelectedPoints(0, range(5, 17));
             doc.DeleteSelectedPoints();
         }},
        {"undo the range", [&] { doc.Undo(); }},
        {"redo the range", [&] { doc.Redo(); }},
        {"delete scattered rows",
         [&] {
             doc.SetSelectedPoints(0, {1, 3, 9});
             doc.DeleteSelectedPoints();
         }},
        {"undo them", [&] { doc.Undo(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (wxGrid* grid : {&fast, plain}) {
            grid->MakeCellVisible(25, 0);
            grid->SetGridCursor(25, 1);
        }
        const DataGridTable* table = static_cast<const DataGridTable*>(fast.GetTable());
        const int fills = table->Fills();
        step.edit();
        // Only a move of rows, never a refill of the grid.
        EXPECT_EQ(table->Fills(), fills);
        const DataPackage& package = doc.Packages()[0];
        PlainFill(*plain, package, frame->m_gridDecimals);
        for (int row : package.selectedRows) plain->SelectRow(row, true);
        // The window brings the point picked, or the one after a deletion, into view.
        if (!package.selectedRows.empty())
            plain->MakeCellVisible(*std::max_element(package.selectedRows.begin(), package.selectedRows.end()), 0);
        ExpectSameGrid(fast, *plain, step.name);
        ExpectSamePlace(fast, *plain);
    }
}

TEST_F(DataGridTableTest, KeepsTheLabelsAndColumnWidthsOfTheWindowsGrids)
{
    wxGrid& fast = *frame->m_dataGrid;
    wxGrid& calibration = *FrameTestAccess::calibrationGrid(*frame);
    ASSERT_EQ(fast.GetNumberCols(), calibration.GetNumberCols());
    for (int col = 0; col < fast.GetNumberCols(); ++col) {
        EXPECT_EQ(fast.GetColLabelValue(col), calibration.GetColLabelValue(col));
        EXPECT_EQ(fast.GetColSize(col), calibration.GetColSize(col));
    }
    EXPECT_EQ(fast.GetColLabelSize(), calibration.GetColLabelSize());
    EXPECT_EQ(fast.GetRowLabelSize(), calibration.GetRowLabelSize());
    EXPECT_EQ(fast.GetSelectionMode(), wxGrid::wxGridSelectRows);
    EXPECT_FALSE(fast.IsEditable());
}

} // namespace

namespace {

// The row labels are the point numbers, 1 to the count: the label column fits the largest
// however many digits it has, as a refill and the rows that a notice moves leave it.
TEST_F(DataGridTableTest, TheRowLabelsFitTheLargestPointNumber)
{
    wxGrid& grid = *frame->m_dataGrid;
    wxClientDC dc(&grid);
    dc.SetFont(grid.GetLabelFont());
    auto fits = [&](const wxString& label) { return grid.GetRowLabelSize() >= dc.GetTextExtent(label).x + 8; };
    auto show = [&](int points) {
        TestState(Doc()).packages = {MakePackage(points, 1.0)};
        frame->ShowPackageData(0);
    };
    for (int points : {3, 99999, 100000}) {
        SCOPED_TRACE(points);
        show(points);
        ASSERT_EQ(grid.GetNumberRows(), points);
        EXPECT_EQ(grid.GetRowLabelValue(points - 1), wxString::Format("%d", points));
        EXPECT_TRUE(fits(grid.GetRowLabelValue(points - 1))) << grid.GetRowLabelSize();
    }
    // Back to a few rows, the width the window was built with.
    show(3);
    EXPECT_EQ(grid.GetRowLabelSize(), FrameTestAccess::calibrationGrid(*frame)->GetRowLabelSize());
}

} // namespace
