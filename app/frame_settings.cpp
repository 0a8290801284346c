// Handlers of the side panel's controls and of the buttons beside the canvas. None of them
// passes its event on: in particular no key reaches the data grid's own keyboard handling.
#include "app/tolvekdigitizerframe.h"

#include <vector>

#include "app/colourchooser.h"
#include "canvas/guipanel.h"
#include "core/numbers.h"

void TolvekDigitizerFrame::OnBitmapAngle(wxSpinEvent&)
{
    m_canvas->SetBitmapAngle(double(m_bitmapAngleSpin->GetValue()));
}

void TolvekDigitizerFrame::OnShowGrid(wxCommandEvent& event)
{
    m_canvas->SetGridMode(event.GetSelection());
}

void TolvekDigitizerFrame::OnXAxesScale(wxCommandEvent& event)
{
    m_canvas->SetXAxisLog(event.GetSelection() == 1);
}

void TolvekDigitizerFrame::OnYAxesScale(wxCommandEvent& event)
{
    m_canvas->SetYAxisLog(event.GetSelection() == 1);
}

void TolvekDigitizerFrame::OnDecimal(wxSpinEvent&)
{
    m_gridDecimals = m_decimalSpin->GetValue();
    RefreshCalibrationGrid();
    // With no package selected the data grid keeps its rows and their old texts.
    ShowPackageData(m_packageList->GetSelection());
    m_canvas->SetDecimals(m_gridDecimals);
}

void TolvekDigitizerFrame::OnPackageShown(wxCommandEvent& event)
{
    m_canvas->SetPackageShown(event.GetSelection());
}

void TolvekDigitizerFrame::OnCalibrationGridCellChanged(wxGridEvent& event)
{
    // Only the Real X and Real Y cells are editable; both are read whichever changed. Numbers
    // are read as C's atof reads them in the "C" locale, so "12.5abc" is 12.5 and "abc" is 0.
    const int row = event.GetRow();
    const double x = ReadCDouble(m_calibrationGrid->GetCellValue(row, 2));
    const double y = ReadCDouble(m_calibrationGrid->GetCellValue(row, 3));
    m_canvas->SetCalibrationRealPoint(row, x, y);
    // Setting a cell from code raises no further change event.
    m_calibrationGrid->SetCellValue(row, 2, FormatNumber(x, m_gridDecimals));
    m_calibrationGrid->SetCellValue(row, 3, FormatNumber(y, m_gridDecimals));
}

void TolvekDigitizerFrame::OnPackageSelected(wxCommandEvent& event)
{
    const int index = event.GetSelection();
    m_canvas->m_selectedPackage = index;
    m_canvas->Refresh();
    ShowPackageSettings(index);
    ShowPackageData(index);
    // The last point becomes the only selected point: selecting its row reports back through
    // OnDataGridRangeSelect. A package without points has no row, and nothing would report.
    const int rows = m_dataGrid->GetNumberRows();
    if (rows > 0)
        m_dataGrid->SelectRow(rows - 1);
    else
        m_canvas->SetSelectedPoints(index, std::vector<int>());
}

void TolvekDigitizerFrame::OnDataType(wxCommandEvent& event)
{
    const int index = m_packageList->GetSelection();
    if (index != wxNOT_FOUND)
        m_canvas->SetDataType(index, event.GetSelection());
}

void TolvekDigitizerFrame::OnGroupColour(wxCommandEvent&)
{
    const int index = m_packageList->GetSelection();
    wxColour colour;
    if (index == wxNOT_FOUND || !ChooseColour(this, colour))
        return;
    m_canvas->SetGroupColour(index, colour);
    m_groupColourButton->SetBackgroundColour(colour);
}

void TolvekDigitizerFrame::OnPolygonType(wxCommandEvent& event)
{
    const int index = m_packageList->GetSelection();
    if (index != wxNOT_FOUND)
        m_canvas->SetPolygonType(index, event.GetSelection());
}

void TolvekDigitizerFrame::OnMarkerColour(wxCommandEvent&)
{
    const int index = m_packageList->GetSelection();
    wxColour colour;
    if (index == wxNOT_FOUND || !ChooseColour(this, colour))
        return;
    m_canvas->SetMarkerColour(index, colour);
    m_markerColourButton->SetBackgroundColour(colour);
}

void TolvekDigitizerFrame::OnDataGridRangeSelect(wxGridRangeSelectEvent&)
{
    // The grid's whole current selection, whatever range this event reports: the first of the
    // two events that SelectRow raises is a deselection, the second the new row.
    const int index = m_packageList->GetSelection();
    if (index == wxNOT_FOUND)
        return;
    const wxArrayInt selected = m_dataGrid->GetSelectedRows();
    const std::vector<int> rows(selected.begin(), selected.end());
    m_canvas->SetSelectedPoints(index, rows);
}

void TolvekDigitizerFrame::OnDataGridSelectCell(wxGridEvent& event)
{
    const int index = m_packageList->GetSelection();
    if (index != wxNOT_FOUND)
        m_canvas->SetSelectedPoints(index, std::vector<int>{event.GetRow()});
}

void TolvekDigitizerFrame::OnDataGridKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_DELETE)
        m_canvas->DeleteSelectedPoints();
}

void TolvekDigitizerFrame::OnZoomIn(wxCommandEvent&)
{
    m_canvas->ZoomIn();
}

void TolvekDigitizerFrame::OnZoomOut(wxCommandEvent&)
{
    m_canvas->ZoomOut();
}

void TolvekDigitizerFrame::OnPickMode(wxCommandEvent& event)
{
    m_canvas->SetPickMode(event.IsChecked());
}
