// The View menu, the accelerators wherever the focus is, the next-step hints of the status bar,
// the grids' column widths and the Decimal control's typed number.
#include <algorithm>
#include <memory>

#include <wx/config.h>
#include <wx/dcclient.h>

#include "app/tolvekdigitizerframe.h"
#include "canvas/guipanel.h"
#include "core/numbers.h"

namespace {

// The handlers below write these keys and LoadViewChoices reads them back, so a renamed key makes
// a stored choice fall back to its default.
const char kSnapKey[] = "/View/SnapToFeature";
const char kMagnifierKey[] = "/View/Magnifier";
const char kMagnifierFactorKey[] = "/View/MagnifierZoom";

// Whether entry is the accelerator of the key event. Ctrl++ counts with or without the Shift
// that typing "+" takes on most keyboards, and the keypad's +, - and 0 count as the others.
bool Matches(const wxAcceleratorEntry& entry, const wxKeyEvent& event)
{
    int key = event.GetKeyCode();
    if (key == WXK_NUMPAD_ADD)
        key = '+';
    else if (key == WXK_NUMPAD_SUBTRACT)
        key = '-';
    else if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9)
        key = '0' + (key - WXK_NUMPAD0);
    // Letters are compared in upper case on both sides, so the case in which the event or the
    // entry names its key makes no difference.
    if (key >= 'a' && key <= 'z')
        key = key - 'a' + 'A';
    int wanted = entry.GetKeyCode();
    if (wanted >= 'a' && wanted <= 'z')
        wanted = wanted - 'a' + 'A';
    if (key != wanted)
        return false;
    int modifiers = event.GetModifiers() & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT);
    // Ctrl+Shift++ is reduced to Ctrl++ here and so matches an entry flagged Ctrl alone. An entry
    // for + that itself asks for Shift can therefore not match.
    if (key == '+')
        modifiers &= ~wxMOD_SHIFT;
    const int flags = entry.GetFlags() & (wxACCEL_ALT | wxACCEL_CTRL | wxACCEL_SHIFT);
    // Each modifier has to agree both ways: Ctrl+Alt+S does not count as Ctrl+S, nor does a plain
    // S.
    return ((modifiers & wxMOD_ALT) != 0) == ((flags & wxACCEL_ALT) != 0) &&
           ((modifiers & wxMOD_CONTROL) != 0) == ((flags & wxACCEL_CTRL) != 0) &&
           ((modifiers & wxMOD_SHIFT) != 0) == ((flags & wxACCEL_SHIFT) != 0);
}

// Searches depth first in menu order and returns the id of the first match, or wxID_NONE. Where
// two enabled items share an accelerator, the earlier one wins.
int FindAccelerator(const wxMenu* menu, const wxKeyEvent& event)
{
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu()) {
            const int id = FindAccelerator(item->GetSubMenu(), event);
            if (id != wxID_NONE)
                return id;
            continue;
        }
        // A disabled item is passed over rather than ending the search, so an enabled one further
        // on with the same keys is still found.
        if (!item->IsEnabled())
            continue;
        // GetAccel hands over a new object that the caller must delete, or null for an item
        // without an accelerator.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && Matches(*accel, event))
            return item->GetId();
        for (const wxAcceleratorEntry& extra : item->GetExtraAccels())
            if (Matches(extra, event))
                return item->GetId();
    }
    return wxID_NONE;
}

} // namespace

// Puts the stored choices into the menu, the tool bar and the canvas alike. Checking an item from
// code raises no command event, so the canvas has to be told separately. Without a config object
// the defaults set here apply: snapping on, magnifier off, factor 4.
void TolvekDigitizerFrame::LoadViewChoices()
{
    bool snap = true;
    if (wxConfigBase* config = wxConfigBase::Get())
        config->Read(kSnapKey, &snap, true);
    m_menuSnapToFeature->Check(snap);
    m_canvas->SetSnapToFeature(snap);
    bool magnifier = false;
    long factor = 4;
    if (wxConfigBase* config = wxConfigBase::Get()) {
        config->Read(kMagnifierKey, &magnifier, false);
        config->Read(kMagnifierFactorKey, &factor, 4L);
    }
    m_menuMagnifier->Check(magnifier);
    m_toolBar->ToggleTool(m_toolMagnifier->GetId(), magnifier);
    m_canvas->SetMagnifier(magnifier);
    // Only 2, 4 and 8 have a menu item. A stored 3 checks the item for 4, and the canvas call
    // below falls back to 4 by the same rule, so the two cannot disagree.
    wxMenuItem* radio = factor == 2 ? m_menuMagnifier2 : factor == 8 ? m_menuMagnifier8 : m_menuMagnifier4;
    radio->Check(true);
    m_canvas->SetMagnifierFactor(factor == 2 || factor == 8 ? static_cast<int>(factor) : 4);
}

// Both the command handler and the canvas's own event end here, so whichever one made the change,
// the menu, tool button, canvas and stored setting end up in the same state.
void TolvekDigitizerFrame::ShowMagnifierChoice(bool on)
{
    m_menuMagnifier->Check(on);
    m_toolBar->ToggleTool(m_toolMagnifier->GetId(), on);
    m_canvas->SetMagnifier(on);
    if (wxConfigBase* config = wxConfigBase::Get()) {
        config->Write(kMagnifierKey, on);
        // Written out at once, so the choice does not depend on an orderly exit.
        config->Flush();
    }
}

void TolvekDigitizerFrame::OnMagnifier(wxCommandEvent& event)
{
    ShowMagnifierChoice(event.IsChecked());
}

void TolvekDigitizerFrame::OnCanvasMagnifier(wxCommandEvent& event)
{
    ShowMagnifierChoice(event.GetInt() != 0);
}

void TolvekDigitizerFrame::OnMagnifierFactor(wxCommandEvent& event)
{
    const int factor = event.GetId() == m_menuMagnifier2->GetId()   ? 2
                       : event.GetId() == m_menuMagnifier8->GetId() ? 8
                                                                    : 4;
    m_canvas->SetMagnifierFactor(factor);
    if (wxConfigBase* config = wxConfigBase::Get()) {
        config->Write(kMagnifierFactorKey, static_cast<long>(factor));
        config->Flush();
    }
}

void TolvekDigitizerFrame::OnSnapToFeature(wxCommandEvent& event)
{
    const bool on = event.IsChecked();
    m_menuSnapToFeature->Check(on);
    m_canvas->SetSnapToFeature(on);
    if (wxConfigBase* config = wxConfigBase::Get()) {
        config->Write(kSnapKey, on);
        config->Flush();
    }
}

void TolvekDigitizerFrame::OnFitPicture(wxCommandEvent&)
{
    m_canvas->FitPicture();
}

// Only looks the command up and runs nothing; wxID_NONE tells the caller that the key belongs to
// no enabled menu item.
int TolvekDigitizerFrame::AcceleratorCommand(const wxKeyEvent& event) const
{
    for (size_t i = 0; i < m_menubar->GetMenuCount(); ++i) {
        const int id = FindAccelerator(m_menubar->GetMenu(i), event);
        if (id != wxID_NONE)
            return id;
    }
    return wxID_NONE;
}

void TolvekDigitizerFrame::OnDecimalKillFocus(wxFocusEvent& event)
{
    // A focus event must go on to the control, whose own focus handling depends on it.
    event.Skip();
    // Reading the value takes the typed text; it raises no event of its own.
    const int decimals = m_decimalSpin->GetValue();
    // Merely leaving the control with its number unchanged does not touch the document.
    if (decimals != GetDocument().Settings().decimals)
        GetDocument().SetDecimals(decimals);
}

void TolvekDigitizerFrame::DeleteGridSelection()
{
    // The rows the grid shows selected, however they were selected (cells, row labels, keys).
    const int index = GetDocument().SelectedPackage();
    // Row numbers mean points only in the package the grid is showing. If the document has another
    // one selected, the grid's rows are left out and the document's own selection is deleted.
    if (GetDocument().Package(index) && index == m_gridPackage) {
        const wxArrayInt selected = m_dataGrid->GetSelectedRows();
        // An empty grid selection is not passed on, so it does not replace the points the document
        // has selected.
        if (!selected.empty()) {
            const std::vector<int> rows(selected.begin(), selected.end());
            m_gridReporting = true;
            GetDocument().SetSelectedPoints(index, rows);
            m_gridReporting = false;
        }
    }
    GetDocument().DeleteSelectedPoints();
}

// Columns 0 and 1 show the screen x and y, columns 2 and 3 the real x and y. Measuring two numbers
// per column instead of every cell keeps the text measuring small for a package with many points.
void TolvekDigitizerFrame::FitDataGridColumns()
{
    const DataPackage* package = GetDocument().Package(m_gridPackage);
    wxClientDC dc(m_dataGrid);
    const int cols = m_dataGrid->GetNumberCols();
    for (int col = 0; col < cols; ++col) {
        // The labels fit the width the window was built with.
        int width = 75;
        if (package && !package->screenPoints.empty() && col < 4) {
            // The longest text of a column is the one of its smallest or its largest number.
            const std::vector<wxRealPoint>& points = col < 2 ? package->screenPoints : package->realPoints;
            double low = 0, high = 0;
            bool first = true;
            for (const wxRealPoint& p : points) {
                const double v = col % 2 == 0 ? p.x : p.y;
                // The first point sets both bounds. Starting from 0 instead, the values 5 and 9
                // would give a low of 0, which is not in the column.
                if (first || v < low)
                    low = v;
                if (first || v > high)
                    high = v;
                first = false;
            }
            dc.SetFont(m_dataGrid->GetDefaultCellFont());
            for (double v : {low, high})
                width = std::max(width, dc.GetTextExtent(FormatNumber(v, m_gridDecimals)).x + 12);
        }
        // Columns are only ever widened here, so a width the user has dragged larger stays.
        if (m_dataGrid->GetColSize(col) < width)
            m_dataGrid->SetColSize(col, width);
    }
}

// The width follows the number of digits in the last row's number: 120 rows give three digits, so
// 000 is measured. An empty grid counts as one row.
void TolvekDigitizerFrame::FitDataGridRowLabels()
{
    // Every digit takes the same width in the label font; the width the window was built with
    // is the least.
    const int digits = static_cast<int>(wxString::Format("%d", std::max(1, m_dataGrid->GetNumberRows())).length());
    wxClientDC dc(m_dataGrid);
    dc.SetFont(m_dataGrid->GetLabelFont());
    const int width = std::max(50, dc.GetTextExtent(wxString(digits, '0')).x + 16);
    if (m_dataGrid->GetRowLabelSize() != width)
        m_dataGrid->SetRowLabelSize(width);
}

// Unlike the data grid's columns, these also shrink again, down to 75, when their texts get
// shorter. The few cells are measured as shown, which covers dates as well as numbers.
void TolvekDigitizerFrame::FitCalibrationGridColumns()
{
    wxClientDC dc(m_calibrationGrid);
    for (int col = 0; col < m_calibrationGrid->GetNumberCols(); ++col) {
        int width = 75;
        dc.SetFont(m_calibrationGrid->GetDefaultCellFont());
        for (int row = 0; row < m_calibrationGrid->GetNumberRows(); ++row)
            width = std::max(width, dc.GetTextExtent(m_calibrationGrid->GetCellValue(row, col)).x + 12);
        if (m_calibrationGrid->GetColSize(col) != width)
            m_calibrationGrid->SetColSize(col, width);
    }
}

// The order of the tests is the priority: a calibration under way comes before Pick Mode, and both
// come before the general next step.
wxString TolvekDigitizerFrame::NextStepText() const
{
    const Document& doc = GetDocument();
    // With no point picked yet this says point 1, after one pick point 2; the limit keeps it from
    // ever saying 3 of 2.
    if (doc.IsCalibrating())
        return wxString::Format("Click calibration point %d of 2", std::min(doc.CalibrationPickCount() + 1, 2));
    if (m_canvas->IsPickMode())
        return "Click on the curve; Shift: no snapping; arrows move the selection";
    switch (m_nextStep) {
    case NextStep::Calibrate:
        return "Next: New Calibration, then click two points of known value";
    case NextStep::AddPackage:
        return "Next: Add Package, then Pick Mode";
    case NextStep::None:
        break;
    }
    return wxGetTranslation("Tolvek Digitizer 1.0");
}

void TolvekDigitizerFrame::ShowNextStep()
{
    const wxString text = NextStepText();
    // Setting the text only when it differs spares the status bar needless redrawing when this is
    // called repeatedly.
    if (m_statusBar->GetStatusText(0) != text)
        m_statusBar->SetStatusText(text, 0);
}
