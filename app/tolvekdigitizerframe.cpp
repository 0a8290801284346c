#include "app/tolvekdigitizerframe.h"

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "app/datagridtable.h"
#include "canvas/guipanel.h"
#include "persist/function.h"
#include "resources/resources.h"

namespace {

// The data grid takes its cells from a table of the shown package's points instead of holding
// four texts per point: a package of 100,000 points is refilled at every pick and deletion, and
// formatting and storing 400,000 texts each time would take seconds. Labels and column widths
// stay as the window was built with them.
void InstallDataGridTable(wxGrid* grid)
{
    std::vector<wxString> labels;
    std::vector<int> widths;
    for (int col = 0; col < grid->GetNumberCols(); ++col) {
        labels.push_back(grid->GetColLabelValue(col));
        widths.push_back(grid->GetColSize(col));
    }
    const int rows = grid->GetNumberRows();
    grid->SetTable(new DataGridTable(labels), true, grid->GetSelectionMode());
    if (rows > 0)
        grid->AppendRows(rows);
    for (int col = 0; col < static_cast<int>(widths.size()); ++col)
        grid->SetColSize(col, widths[col]);
}

} // namespace

TolvekDigitizerFrame::TolvekDigitizerFrame(wxFrame* parent)
    : GUIFrame(parent, wxID_ANY, "Tolvek Digitizer", wxDefaultPosition, wxSize(1043, 756),
               wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_gridDecimals(2)
{
    m_projectPath = wxEmptyString;
    m_statusBar->SetStatusText(wxGetTranslation("Tolvek Digitizer 1.0"), 0);
    InstallDataGridTable(m_dataGrid);
    m_dataGrid->SetSelectionMode(wxGrid::wxGridSelectRows);
    SetIcon(LoadResourceIcon("aaaa"));
    ResetProject();
}

TolvekDigitizerFrame::~TolvekDigitizerFrame() = default;

void TolvekDigitizerFrame::ResetProject()
{
    m_bitmapAngleSpin->SetValue(0);
    m_showGridChoice->SetSelection(3);
    m_xAxesScaleChoice->SetSelection(0);
    m_yAxesScaleChoice->SetSelection(0);
    m_decimalSpin->SetValue(2);
    m_packageShownChoice->SetSelection(0);

    m_calibrationGrid->DeleteRows(0, m_calibrationGrid->GetNumberRows());
    m_calibrationGrid->AppendRows(2);

    m_packageList->Clear();
    m_dataTypeChoice->SetSelection(0);
    m_polygonTypeChoice->SetSelection(0);
    m_groupColourButton->SetBackgroundColour(*wxWHITE);
    m_markerColourButton->SetBackgroundColour(*wxWHITE);

    if (m_dataGrid->GetNumberRows() > 0)
        m_dataGrid->DeleteRows(0, m_dataGrid->GetNumberRows());

    m_pickModeButton->SetValue(false);
    m_canvas->Reset();
    m_projectPath = wxEmptyString;
    m_gridDecimals = 2;
    RefreshCalibrationGrid();
}

void TolvekDigitizerFrame::RefreshCalibrationGrid()
{
    m_calibrationGrid->DeleteRows(0, m_calibrationGrid->GetNumberRows());
    m_calibrationGrid->AppendRows(2);

    const std::vector<wxRealPoint>& screen = m_canvas->m_calibScreen;
    const std::vector<wxRealPoint>& real = m_canvas->m_calibReal;
    for (size_t i = 0; i < screen.size() && i < real.size() && i < 2; ++i) {
        const int row = static_cast<int>(i);
        m_calibrationGrid->SetCellValue(row, 0, FormatNumber(screen[i].x, m_gridDecimals));
        m_calibrationGrid->SetCellValue(row, 1, FormatNumber(screen[i].y, m_gridDecimals));
        m_calibrationGrid->SetCellValue(row, 2, FormatNumber(real[i].x, m_gridDecimals));
        m_calibrationGrid->SetCellValue(row, 3, FormatNumber(real[i].y, m_gridDecimals));
    }

    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            const bool screenColumn = col < 2;
            m_calibrationGrid->SetReadOnly(row, col, screenColumn);
            m_calibrationGrid->SetCellBackgroundColour(row, col, screenColumn ? *wxLIGHT_GREY : *wxGREEN);
            m_calibrationGrid->SetCellAlignment(row, col, wxALIGN_RIGHT, wxALIGN_CENTRE);
        }
    }
}

void TolvekDigitizerFrame::ShowPackageSettings(int index)
{
    if (index >= 0 && index < static_cast<int>(m_canvas->m_packages.size()))
        FillPackageControls(m_canvas->m_packages[index]);
}

void TolvekDigitizerFrame::ShowPackageData(int index)
{
    if (index >= 0 && index < static_cast<int>(m_canvas->m_packages.size()))
        FillDataGrid(m_canvas->m_packages[index]);
}

void TolvekDigitizerFrame::FillPackageControls(const DataPackage& package)
{
    // Types outside the choices' items only come from a damaged data file: show the first item.
    m_dataTypeChoice->SetSelection(package.dataType == 1 ? 1 : 0);
    m_groupColourButton->SetBackgroundColour(package.groupColour);
    m_markerColourButton->SetBackgroundColour(package.markerColour);
    m_polygonTypeChoice->SetSelection(package.polygonType == 1 ? 1 : 0);
}

void TolvekDigitizerFrame::FillDataGrid(const DataPackage& package)
{
    // Rewriting the rows is not the user's choice of points. The grid puts its cursor on the first
    // cell of rows appended to an empty grid and reports that as a cell selection, which would
    // make point 0 the selection; the selection handlers therefore do not hear the rewrite, and
    // the package's selected points are selected again in the new rows.
    wxEventBlocker blocker(m_dataGrid, wxEVT_GRID_SELECT_CELL);
    blocker.Block(wxEVT_GRID_RANGE_SELECT);

    if (m_dataGrid->GetNumberRows() > 0)
        m_dataGrid->DeleteRows(0, m_dataGrid->GetNumberRows());

    const int rows = static_cast<int>(package.screenPoints.size());
    if (rows == 0)
        return;
    // Row i shows point i: FormatNumber of its screen and real x and y with m_gridDecimals,
    // aligned right and centred vertically (DataGridTable formats a cell when it is shown).
    m_dataGrid->AppendRows(rows);
    static_cast<DataGridTable*>(m_dataGrid->GetTable())->ShowPoints(package, m_gridDecimals);
    for (int row : package.selectedRows)
        if (row >= 0 && row < rows)
            m_dataGrid->SelectRow(row, true);
}

void TolvekDigitizerFrame::SetPositionText(const wxString& text)
{
    m_statusBar->SetStatusText(text, 1);
}

void TolvekDigitizerFrame::OnClose(wxCloseEvent& event)
{
    const int answer = wxMessageBox("Do you want to save the current project?", "Tolvek Digitizer",
                                    wxYES_NO | wxICON_QUESTION);
    // A save that failed after a Yes keeps the window, and with it the unsaved work, where the
    // close may be refused; a Save As dialog given up still closes.
    if (answer == wxYES && SaveProject() == SaveOutcome::Failed && event.CanVeto()) {
        event.Veto();
        return;
    }
    Destroy();
}

void TolvekDigitizerFrame::OnQuit(wxCommandEvent&)
{
    Close(false);
}
