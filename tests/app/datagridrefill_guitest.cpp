// The data grid is rewritten whenever the numbers of the selected package change their text or
// value: a new Decimal, another axis scale, an edited calibration value. A rewrite is not the
// user's choice of points: the points the user selected stay selected, in the canvas (where the
// next pick goes after them and Delete removes them) and in the grid (where the user sees them).
#include <algorithm>
#include <functional>
#include <vector>

#include "guitest.h"

namespace {

class DataGridRefill : public FrameTest
{
protected:
    // A package of five points, listed and selected in the list box as the user would.
    void SetUpPackage()
    {
        // The document's notice lists the package and fills the grid, as a data file read does.
        DataPackage package;
        package.name = "p";
        for (int i = 0; i < 5; ++i) {
            package.screenPoints.push_back(wxRealPoint(20 + 10 * i, 30 + 5 * i));
            package.realPoints.push_back(package.screenPoints.back());
        }
        Doc().ReplacePackages({package});
        ASSERT_EQ(frame->m_packageList->GetCount(), 1u);
        ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 5);
        frame->m_packageList->SetSelection(0);
        SendCommand(frame->m_packageList, wxEVT_COMMAND_LISTBOX_SELECTED, 0);
    }

    // Selects rows in the data grid as clicks on them do: the cursor goes to the first row
    // clicked, and the rows are selected one by one.
    void UserSelects(const std::vector<int>& rows)
    {
        wxGrid* grid = frame->m_dataGrid;
        grid->ClearSelection();
        if (rows.empty()) {
            Doc().SetSelectedPoints(0, rows);
            return;
        }
        grid->SetGridCursor(rows.front(), 0);
        for (int row : rows) grid->SelectRow(row, true);
    }

    static std::vector<int> Sorted(std::vector<int> rows)
    {
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::vector<int> CanvasRows() { return Sorted(TestState(Doc()).packages[0].selectedRows); }
    std::vector<int> GridRows()
    {
        const wxArrayInt rows = frame->m_dataGrid->GetSelectedRows();
        return Sorted(std::vector<int>(rows.begin(), rows.end()));
    }
};

struct Refill {
    const char* what;
    std::function<void(TolvekDigitizerFrame*)> act;
};

void SendSpin(wxSpinCtrl* spin, int value)
{
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_COMMAND_SPINCTRL_UPDATED, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(value);
    spin->GetEventHandler()->ProcessEvent(event);
}

const Refill kRefills[] = {
    {"Decimal", [](TolvekDigitizerFrame* f) { SendSpin(f->m_decimalSpin, 3); }},
    {"Y axis logarithmic",
     [](TolvekDigitizerFrame* f) {
         f->m_yAxesScaleChoice->SetSelection(1);
         SendCommand(f->m_yAxesScaleChoice, wxEVT_COMMAND_CHOICE_SELECTED, 1);
     }},
    {"calibration value",
     [](TolvekDigitizerFrame* f) {
         wxGrid* grid = FrameTestAccess::calibrationGrid(*f);
         grid->SetCellValue(1, 2, "50");
         wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, 1, 2);
         event.SetEventObject(grid);
         grid->GetEventHandler()->ProcessEvent(event);
     }},
};

TEST_F(DataGridRefill, KeepsTheSelectedPointsInTheCanvasAndTheGrid)
{
    const std::vector<int> selections[] = {{2}, {1, 3}, {0}, {}};
    for (const Refill& refill : kRefills) {
        for (const std::vector<int>& selection : selections) {
            SCOPED_TRACE(::testing::Message() << refill.what << ", " << selection.size() << " rows selected");
            frame->ResetProject();
            SetUpPackage();
            UserSelects(selection);
            ASSERT_EQ(CanvasRows(), selection);
            ASSERT_EQ(GridRows(), selection);

            refill.act(frame);
            EXPECT_EQ(CanvasRows(), selection);
            EXPECT_EQ(GridRows(), selection);
        }
    }
}

TEST_F(DataGridRefill, NextPickGoesAfterTheSelectedPointAfterARefill)
{
    SetUpPackage();
    UserSelects({1});
    SendSpin(frame->m_decimalSpin, 4);
    canvas->SetTool(ToolKind::Pick);
    GUIPanelTestAccess::mouseX(*canvas) = 33;
    GUIPanelTestAccess::mouseY(*canvas) = 44;
    wxMouseEvent up(wxEVT_LEFT_UP);
    GUIPanelTestAccess::LeftUp(*canvas, up);
    ASSERT_EQ(TestState(Doc()).packages[0].screenPoints.size(), 6u);
    EXPECT_EQ(TestState(Doc()).packages[0].screenPoints[2], wxRealPoint(33, 44));
    EXPECT_EQ(GridRows(), std::vector<int>{2});
}

} // namespace
