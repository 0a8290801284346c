// Mouse handling: the pointer position, calibration and data picks, point selection and deletion.
#include "canvas/guipanel.h"

#include <algorithm>

#include "app/tolvekdigitizerframe.h"
#include "core/numbers.h"

wxBEGIN_EVENT_TABLE(GUIPanel, wxScrolled<wxWindow>)
    EVT_MOTION(GUIPanel::OnMotion)
    EVT_LEFT_UP(GUIPanel::OnLeftUp)
    EVT_SCROLLWIN_TOP(GUIPanel::OnScroll)
    EVT_SCROLLWIN_BOTTOM(GUIPanel::OnScroll)
    EVT_SCROLLWIN_LINEUP(GUIPanel::OnScroll)
    EVT_SCROLLWIN_LINEDOWN(GUIPanel::OnScroll)
    EVT_SCROLLWIN_PAGEUP(GUIPanel::OnScroll)
    EVT_SCROLLWIN_PAGEDOWN(GUIPanel::OnScroll)
    EVT_SCROLLWIN_THUMBTRACK(GUIPanel::OnScroll)
    EVT_SCROLLWIN_THUMBRELEASE(GUIPanel::OnScroll)
wxEND_EVENT_TABLE()

namespace {

// Pixels per scroll unit; every view operation sets this rate, so it is not read back.
const double kScrollRate = 50.0;

// Refills the data grid with package index and selects row alone in it. Selecting clears the
// grid's old selection and reports the new one back to SetSelectedPoints, which repaints; false
// when there is no such row (no point left, nothing was selected) or no main window, so that
// nothing reports back.
bool ShowDataAndSelectRow(TolvekDigitizerFrame* frame, int index, int row)
{
    if (!frame)
        return false;
    frame->ShowPackageData(index);
    if (row < 0 || row >= frame->m_dataGrid->GetNumberRows()) {
        frame->m_dataGrid->ClearSelection();
        return false;
    }
    frame->m_dataGrid->SelectRow(row);
    // The refill leaves the grid scrolled to its top; bring the row just picked (or the one
    // after a deleted point) into view, so that picking along a long curve shows each new row.
    frame->m_dataGrid->MakeCellVisible(row, 0);
    return true;
}

} // namespace

void GUIPanel::OnMotion(wxMouseEvent& event)
{
    // Window pixels to image pixels of the rotated picture at zoom 1.
    int viewX = 0, viewY = 0;
    GetViewStart(&viewX, &viewY);
    m_mouseX = event.GetX() / m_zoom + (kScrollRate * viewX) / m_zoom;
    m_mouseY = event.GetY() / m_zoom + (kScrollRate * viewY) / m_zoom;

    if (TolvekDigitizerFrame* frame = GetMainFrame())
        frame->SetPositionText(FormatNumber(m_mouseX, m_decimals) + "," + FormatNumber(m_mouseY, m_decimals));
}

void GUIPanel::OnLeftUp(wxMouseEvent&)
{
    // Both picks use the position of the latest move, not the release's own coordinates.
    if (m_calibrating)
        CalibrationPick();

    if (!m_pickMode || m_selectedPackage < 0 || m_selectedPackage >= static_cast<int>(m_packages.size()))
        return;
    // A second release at the same place (a double click, or another package chosen in between)
    // would stack a duplicate point.
    if (m_mouseX == m_lastPickX && m_mouseY == m_lastPickY)
        return;
    m_lastPickX = m_mouseX;
    m_lastPickY = m_mouseY;

    const int after = GetLastSelectedPoint();
    const wxRealPoint real = ScreenToReal(m_mouseX, m_mouseY);
    DataPackage& package = m_packages[m_selectedPackage];
    package.screenPoints.insert(package.screenPoints.begin() + (after + 1), wxRealPoint(m_mouseX, m_mouseY));
    package.realPoints.insert(package.realPoints.begin() + (after + 1), real);
    package.selectedRows.clear();

    // The grid's selection event makes the new point the selection and repaints.
    if (!ShowDataAndSelectRow(GetMainFrame(), m_selectedPackage, after + 1))
        Refresh();
}

void GUIPanel::OnScroll(wxScrollWinEvent& event)
{
    // Paint what the scroll uncovered at once instead of waiting for the next idle time.
    Update();
    // The scrolling itself is done by the scrolled window's own handler of the same event,
    // which runs only when this handler lets the event go on.
    event.Skip();
}

void GUIPanel::SetPickMode(bool on)
{
    m_pickMode = on;
    SetCursor(on ? *wxCROSS_CURSOR : *wxSTANDARD_CURSOR);
}

void GUIPanel::SetSelectedPoints(int index, const std::vector<int>& rows)
{
    if (index < 0 || index >= static_cast<int>(m_packages.size()))
        return;
    DataPackage& package = m_packages[index];
    const int count = static_cast<int>(package.screenPoints.size());
    package.selectedRows.clear();
    for (int row : rows)
        if (row >= 0 && row < count)
            package.selectedRows.push_back(row);
    Refresh();
}

int GUIPanel::GetLastSelectedPoint() const
{
    if (m_selectedPackage < 0 || m_selectedPackage >= static_cast<int>(m_packages.size()))
        return -1;
    const std::vector<int>& rows = m_packages[m_selectedPackage].selectedRows;
    if (rows.empty())
        return -1;
    return *std::max_element(rows.begin(), rows.end());
}

void GUIPanel::DeleteSelectedPoints()
{
    if (m_selectedPackage < 0 || m_selectedPackage >= static_cast<int>(m_packages.size()))
        return;
    DataPackage& package = m_packages[m_selectedPackage];

    // After deleting one point its successor is selected; after several, the last point.
    int next = GetLastSelectedPoint();
    if (package.selectedRows.size() > 1)
        next = static_cast<int>(package.screenPoints.size());

    // From the largest index down, so that the indices still to go stay valid. An entry that
    // names no point (-1 after reading a package without points) is dropped without erasing.
    std::vector<int>& rows = package.selectedRows;
    while (!rows.empty()) {
        const auto largest = std::max_element(rows.begin(), rows.end());
        const int v = *largest;
        rows.erase(largest);
        if (v >= 0 && v < static_cast<int>(package.screenPoints.size())) {
            package.screenPoints.erase(package.screenPoints.begin() + v);
            package.realPoints.erase(package.realPoints.begin() + v);
        }
    }

    const int left = static_cast<int>(package.screenPoints.size());
    if (!ShowDataAndSelectRow(GetMainFrame(), m_selectedPackage, next < left ? next : left - 1))
        Refresh();
}
