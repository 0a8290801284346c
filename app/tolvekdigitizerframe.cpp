#include "app/tolvekdigitizerframe.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "canvas/guipanel.h"
#include "persist/function.h"
#include "resources/resources.h"

TolvekDigitizerFrame::TolvekDigitizerFrame(wxFrame* parent)
    : GUIFrame(parent, wxID_ANY, "Tolvek Digitizer", wxDefaultPosition, wxSize(1043, 756),
               wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_gridDecimals(2)
{
    m_projectPath = wxEmptyString;
    m_statusBar->SetStatusText(wxGetTranslation("Tolvek Digitizer 1.0"), 0);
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
    if (m_dataGrid->GetNumberRows() > 0)
        m_dataGrid->DeleteRows(0, m_dataGrid->GetNumberRows());

    const int rows = static_cast<int>(package.screenPoints.size());
    if (rows == 0)
        return;
    m_dataGrid->AppendRows(rows);
    for (int i = 0; i < rows; ++i) {
        const wxRealPoint& screen = package.screenPoints[i];
        const wxRealPoint& real = package.realPoints[i];
        m_dataGrid->SetCellValue(i, 0, FormatNumber(screen.x, m_gridDecimals));
        m_dataGrid->SetCellValue(i, 1, FormatNumber(screen.y, m_gridDecimals));
        m_dataGrid->SetCellValue(i, 2, FormatNumber(real.x, m_gridDecimals));
        m_dataGrid->SetCellValue(i, 3, FormatNumber(real.y, m_gridDecimals));
        for (int col = 0; col < 4; ++col)
            m_dataGrid->SetCellAlignment(i, col, wxALIGN_RIGHT, wxALIGN_CENTRE);
    }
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
