// Handlers of the side panel's controls and of the buttons beside the canvas. None of them
// passes its event on: in particular no key reaches the data grid's own keyboard handling.
#include "app/tolvekdigitizerframe.h"

#include <vector>

#include "app/colourchooser.h"
#include "canvas/guipanel.h"
#include <wx/msgdlg.h>

#include "core/calibration.h"
#include "core/numbers.h"

void TolvekDigitizerFrame::OnBitmapAngle(wxSpinEvent&)
{
    GetDocument().SetAngle(double(m_bitmapAngleSpin->GetValue()));
}

void TolvekDigitizerFrame::OnShowGrid(wxCommandEvent& event)
{
    GetDocument().SetGridMode(static_cast<GridMode>(event.GetSelection()));
}

namespace {

AxisScale ScaleOfChoice(int selection)
{
    return selection == 2 ? AxisScale::DateTime : selection == 1 ? AxisScale::Logarithmic : AxisScale::Linear;
}

} // namespace

void TolvekDigitizerFrame::ShowCalibrationFault(CalibrationFault fault)
{
    if (fault != CalibrationFault::None)
        wxMessageBox(DescribeCalibrationFault(fault), "Tolvek Digitizer", wxOK | wxICON_WARNING);
}

void TolvekDigitizerFrame::OnXAxesScale(wxCommandEvent& event)
{
    // A refused switch leaves the choice showing the scale that stays (the document's notice).
    ShowCalibrationFault(GetDocument().SetXAxisScale(ScaleOfChoice(event.GetSelection())));
}

void TolvekDigitizerFrame::OnYAxesScale(wxCommandEvent& event)
{
    ShowCalibrationFault(GetDocument().SetYAxisScale(ScaleOfChoice(event.GetSelection())));
}

void TolvekDigitizerFrame::OnDecimal(wxSpinEvent&)
{
    // The grids follow the document's notice; with no package selected the data grid keeps its
    // rows and their old texts.
    GetDocument().SetDecimals(m_decimalSpin->GetValue());
}

void TolvekDigitizerFrame::OnPackageShown(wxCommandEvent& event)
{
    GetDocument().SetPackageShown(static_cast<PackageShown>(event.GetSelection()));
}

void TolvekDigitizerFrame::OnCalibrationGridCellChanged(wxGridEvent& event)
{
    // Only the Real X and Real Y cells are editable, and only the edited one is read: the other
    // value of the row keeps its number, not the rounded text the cell shows. Numbers are read
    // as C's atof reads them in the "C" locale, so "12.5abc" is 12.5 and "abc" is 0.
    // A date axis reads ISO 8601 dates; text that is none is refused with a message.
    const int row = event.GetRow();
    const int col = event.GetCol();
    if (col != 2 && col != 3)
        return;
    const CalibrationSettings& settings = GetDocument().Settings();
    const AxisScale scale = col == 2 ? settings.XScale() : settings.YScale();
    double value = 0;
    if (!ParseAxisValue(m_calibrationGrid->GetCellValue(row, col), scale, value)) {
        wxMessageBox("The value is not a date. Type it as 2024-03-05, 2024-03-05 14:30 or 2024-03-05 14:30:15.250 "
                     "(UTC).",
                     "Tolvek Digitizer", wxOK | wxICON_WARNING);
        RefreshCalibrationGrid();
        return;
    }
    // The grid then shows the values as the document holds them, from its notice (setting a cell
    // from code raises no further change event). An axis calibration's rows are X1, X2, Y1, Y2,
    // each with its one value.
    if (settings.axisKind) {
        ShowCalibrationFault(GetDocument().SetAxisValue(row, value));
        return;
    }
    ShowCalibrationFault(GetDocument().SetCalibrationReal(row, col - 2, value));
}

void TolvekDigitizerFrame::OnPackageSelected(wxCommandEvent& event)
{
    // The last point becomes the only selected point.
    GetDocument().SelectPackage(event.GetSelection());
}

void TolvekDigitizerFrame::OnDataType(wxCommandEvent& event)
{
    const int index = m_packageList->GetSelection();
    if (index != wxNOT_FOUND)
        GetDocument().SetDataType(index, static_cast<DataType>(event.GetSelection()));
}

void TolvekDigitizerFrame::OnGroupColour(wxCommandEvent&)
{
    const int index = m_packageList->GetSelection();
    wxColour colour;
    if (index == wxNOT_FOUND || !ChooseColour(this, colour))
        return;
    GetDocument().SetGroupColour(index, colour);
}

void TolvekDigitizerFrame::OnPolygonType(wxCommandEvent& event)
{
    const int index = m_packageList->GetSelection();
    if (index != wxNOT_FOUND)
        GetDocument().SetPolygonType(index, static_cast<PolygonType>(event.GetSelection()));
}

void TolvekDigitizerFrame::OnMarkerColour(wxCommandEvent&)
{
    const int index = m_packageList->GetSelection();
    wxColour colour;
    if (index == wxNOT_FOUND || !ChooseColour(this, colour))
        return;
    GetDocument().SetMarkerColour(index, colour);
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
    m_gridReporting = true;
    GetDocument().SetSelectedPoints(index, rows);
    m_gridReporting = false;
}

void TolvekDigitizerFrame::OnDataGridSelectCell(wxGridEvent& event)
{
    const int index = m_packageList->GetSelection();
    if (index == wxNOT_FOUND)
        return;
    m_gridReporting = true;
    GetDocument().SetSelectedPoints(index, std::vector<int>{event.GetRow()});
    m_gridReporting = false;
}

void TolvekDigitizerFrame::OnDataGridKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_DELETE || event.GetKeyCode() == WXK_NUMPAD_DELETE)
        DeleteGridSelection();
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
    // The canvas's notice presses or releases the button and shows the next step.
    m_canvas->SetTool(event.IsChecked() ? ToolKind::Pick : ToolKind::Select);
}
