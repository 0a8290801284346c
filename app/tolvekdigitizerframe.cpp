#include "app/tolvekdigitizerframe.h"

#include <wx/spinctrl.h>
#include <wx/textentry.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "app/datagridtable.h"
#include "app/extractpanel.h"
#include "app/recentplaces.h"
#include "canvas/guipanel.h"
#include "core/calibration.h"
#include "core/numbers.h"
#include "document/extraction.h"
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
    for (int col = 0; col < static_cast<int>(widths.size()); ++col) grid->SetColSize(col, widths[col]);
}

// The library's status bar as it is, except that a new text is not painted there and then: the
// changed field is marked for repainting, and the toolkit paints it with the rest of the window
// at its next frame. The position text changes at every mouse move, and the library's own update
// paints the whole bar synchronously (a round trip to the display server, the text of every
// field laid out) before the move's handler may return. The same drawing code paints the
// same fields; only the moment changes.
class DeferredStatusBar : public wxStatusBar
{
public:
    DeferredStatusBar(wxWindow* parent, wxWindowID id, long style) : wxStatusBar(parent, id, style)
    {
        Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
            m_haveDefaults = false;
            event.Skip();
        });
    }

    // The theme's font and colours, asked of the toolkit once instead of three times at every
    // paint (the paint's font, text colour and background each ask when none is set); asked again
    // after the theme changed.
    wxVisualAttributes GetDefaultAttributes() const override
    {
        if (!m_haveDefaults) {
            m_defaults = wxStatusBar::GetDefaultAttributes();
            m_haveDefaults = true;
        }
        return m_defaults;
    }

protected:
    void DoUpdateStatusText(int number) override
    {
        wxRect rect;
        if (GetFieldRect(number, rect))
            RefreshRect(rect);
    }

    // A field whose drawing lies wholly outside what is being repainted is left out: its pixels
    // would be clipped away anyway. A move repaints the position field only, not the program's
    // name. The drawing is the field's rectangle, or further to the right where its text is wider.
    void DrawField(wxDC& dc, int i, int textHeight) override
    {
        wxRect rect;
        if (GetFieldRect(i, rect) && !MayTouch(rect, rect.GetRight()) &&
            !MayTouch(rect, rect.GetLeft() + kTextIndent + TextWidth(i)))
            return;
        wxStatusBar::DrawField(dc, i, textHeight);
    }

private:
    // Whether the drawing of the field at rect, reaching right, may touch what is being repainted.
    bool MayTouch(const wxRect& rect, int right) const
    {
        const wxRect drawn(rect.GetLeft() - kMargin, 0, right - rect.GetLeft() + 2 * kMargin, GetClientSize().y);
        return GetUpdateRegion().Contains(drawn) != wxOutRegion;
    }

    // Pixels around a field's rectangle and its text that its drawing may still touch (the
    // fields lie 4 pixels apart), and the most the text starts right of the field's left edge.
    static constexpr int kMargin = 2;
    static constexpr int kTextIndent = 4;

    // The width of field i's text in the bar's font, measured again only when the text changed.
    int TextWidth(int i)
    {
        if (m_measured.size() <= static_cast<size_t>(i))
            m_measured.resize(i + 1, {wxString(), 0});
        const wxString& text = GetStatusText(i);
        if (m_measured[i].first != text || text.empty())
            m_measured[i] = {text, text.empty() ? 0 : GetTextExtent(text).x};
        return m_measured[i].second;
    }

    std::vector<std::pair<wxString, int>> m_measured;
    mutable wxVisualAttributes m_defaults;
    mutable bool m_haveDefaults = false;
};

// GUIFrame builds the library's status bar; it is replaced by a DeferredStatusBar with the same
// fields, widths, styles, texts and window style.
wxStatusBar* InstallDeferredStatusBar(wxFrame* frame, wxStatusBar* old)
{
    const int fields = old->GetFieldsCount();
    std::vector<int> widths, styles;
    bool sameWidths = true;
    for (int i = 0; i < fields; ++i) {
        widths.push_back(old->GetStatusWidth(i));
        styles.push_back(old->GetStatusStyle(i));
        sameWidths = sameWidths && widths.back() == 0;
    }
    DeferredStatusBar* bar = new DeferredStatusBar(frame, old->GetId(), old->GetWindowStyleFlag());
    // A bar made without widths reports 0 for every field and shares its width equally.
    bar->SetFieldsCount(fields, sameWidths ? nullptr : widths.data());
    bar->SetStatusStyles(fields, styles.data());
    for (int i = 0; i < fields; ++i) bar->SetStatusText(old->GetStatusText(i), i);
    frame->SetStatusBar(bar);
    old->Destroy();
    return bar;
}

} // namespace

TolvekDigitizerFrame::TolvekDigitizerFrame(wxFrame* parent)
    : GUIFrame(parent, wxID_ANY, "Tolvek Digitizer", wxDefaultPosition, wxSize(1043, 756),
               wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_gridDecimals(2), m_context(new ProjectContext)
{
    m_canvas = new GUIPanel(m_canvasPanel, wxID_ANY, *m_context);
    m_canvasSizer->Insert(0, m_canvas, 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 5);
    m_canvasPanel->Layout();
    m_statusBar = InstallDeferredStatusBar(this, m_statusBar);
    m_statusBar->SetStatusText(wxGetTranslation("Tolvek Digitizer 1.0"), 0);
    InstallDataGridTable(m_dataGrid);
    m_dataGrid->SetSelectionMode(wxGrid::wxGridSelectRows);
    SetIcon(LoadResourceIcon("aaaa"));
    Bind(EVT_CANVAS_POSITION, &TolvekDigitizerFrame::OnCanvasPosition, this);
    Bind(EVT_CANVAS_MAGNIFIER, &TolvekDigitizerFrame::OnCanvasMagnifier, this);
    Bind(EVT_CANVAS_CALIBRATION_PICK, &TolvekDigitizerFrame::OnCanvasCalibrationPick, this);
    Bind(EVT_CANVAS_AXIS_PICKS_DONE, &TolvekDigitizerFrame::OnCanvasAxisPicksDone, this);
    GetDocument().AddListener(this);
    m_decimalSpin->Bind(wxEVT_KILL_FOCUS, &TolvekDigitizerFrame::OnDecimalKillFocus, this);
    LoadViewChoices();
    m_recent.reset(new RecentPlaces(m_recentMenu));
    m_menuRecentProjects->Enable(m_recent->ProjectCount() > 0);
    InstallFileDrop();
    // The session hears the document after the canvas and this window, so that it has reset
    // itself before its own views show it.
    m_extractPanel = new ExtractPanel(m_canvasPanel, *m_context, *m_canvas);
    m_extractPanel->Hide();
    m_canvasPanel->GetSizer()->Insert(1, m_extractPanel, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    Bind(EVT_CANVAS_TOOL, &TolvekDigitizerFrame::OnCanvasTool, this);
    m_extractPanel->m_closeButton->Bind(wxEVT_BUTTON, &TolvekDigitizerFrame::OnCloseExtractPanel, this);
    ResetProject();
}

TolvekDigitizerFrame::~TolvekDigitizerFrame()
{
    // The controls lose their focus as the window goes, after this part of it is gone.
    m_decimalSpin->Unbind(wxEVT_KILL_FOCUS, &TolvekDigitizerFrame::OnDecimalKillFocus, this);
    GetDocument().RemoveListener(this);
    // The canvas and the panel are windows that outlive this part of the window, and with it
    // the context they show: they go first.
    delete m_extractPanel;
    m_extractPanel = nullptr;
    delete m_canvas;
    m_canvas = nullptr;
}

void TolvekDigitizerFrame::ResetProject()
{
    m_context->ForgetProjectFile();
    m_canvas->ResetView();
    // The document tells every control to show the new project.
    GetDocument().Reset();
}

void TolvekDigitizerFrame::OnDocumentChanged(const DocumentChange& change)
{
    const Document& doc = GetDocument();
    if (change.what == DocumentChange::Everything) {
        m_nextStep = NextStep::None;
    } else if (m_wasCalibrating && !doc.IsCalibrating() && !m_undoing) {
        // The calibration is complete: packages come next where there are none.
        m_nextStep = doc.Packages().empty() ? NextStep::AddPackage : NextStep::None;
    } else if ((change.what & DocumentChange::PackageList) && !doc.Packages().empty() &&
               m_nextStep == NextStep::AddPackage) {
        m_nextStep = NextStep::None;
    }
    m_wasCalibrating = doc.IsCalibrating();
    ShowNextStep();

    if (change.what & (DocumentChange::ViewSettings | DocumentChange::Calibration)) {
        ShowViewSettings();
        RefreshCalibrationGrid();
        FitCalibrationGridColumns();
    }
    if (change.what & DocumentChange::PackageList)
        ShowPackageList();
    if (change.what & (DocumentChange::PackageList | DocumentChange::Selection | DocumentChange::Points |
                       DocumentChange::PackageSettings | DocumentChange::ViewSettings))
        ShowSelectedPackage(change);
    if (change.what & DocumentChange::History)
        UpdateEditMenu();
}

void TolvekDigitizerFrame::ShowViewSettings()
{
    // The controls show what the document holds; values that no item stands for (only a
    // damaged file has them) show the item that draws the same: no grid, no package.
    const CalibrationSettings& settings = GetDocument().Settings();
    m_bitmapAngleSpin->SetValue(static_cast<int>(std::clamp(settings.angle, -360.0, 360.0)));
    const int grid = settings.gridMode;
    m_showGridChoice->SetSelection(grid >= 0 && grid <= 3 ? grid : 3);
    m_decimalSpin->SetValue(settings.decimals);
    m_gridDecimals = settings.decimals;
    const int shown = settings.packageShown;
    m_packageShownChoice->SetSelection(shown >= 0 && shown <= 2 ? shown : 2);
    m_xAxesScaleChoice->SetSelection(static_cast<int>(settings.XScale()));
    m_yAxesScaleChoice->SetSelection(static_cast<int>(settings.YScale()));
    m_menuAxesGrid->Check(settings.axesGrid);
}

void TolvekDigitizerFrame::ShowPackageList()
{
    const std::vector<DataPackage>& packages = GetDocument().Packages();
    wxArrayString names;
    names.reserve(packages.size());
    for (const DataPackage& package : packages) names.push_back(package.name);
    m_packageList->Clear();
    if (!names.empty())
        m_packageList->Append(names);
    // The rows of the grid no longer name a package of the list.
    m_gridPackage = -1;
}

void TolvekDigitizerFrame::ShowSelectedPackage(const DocumentChange& change)
{
    const Document& doc = GetDocument();
    const int index = doc.SelectedPackage();
    const DataPackage* package = doc.Package(index);
    const int listed = package && index < static_cast<int>(m_packageList->GetCount()) ? index : wxNOT_FOUND;
    if (m_packageList->GetSelection() != listed)
        m_packageList->SetSelection(listed);
    if (!package) {
        // No package is selected: neutral controls and an empty grid. A change of the settings
        // alone leaves the grid's rows and their texts as they are.
        if (change.what & (DocumentChange::PackageList | DocumentChange::Selection))
            ClearPackageControls();
        m_gridPackage = -1;
        return;
    }
    if (change.what & (DocumentChange::PackageList | DocumentChange::Selection | DocumentChange::PackageSettings))
        FillPackageControls(*package);

    const bool rowsChanged = (change.what & DocumentChange::Points) && (change.package == index || change.package < 0);
    const DataGridTable* table = static_cast<const DataGridTable*>(m_dataGrid->GetTable());
    const bool decimalsChanged = table->Decimals() != m_gridDecimals;
    if (m_gridPackage != index || rowsChanged || decimalsChanged) {
        // A range of rows of the package shown moves; anything else refills the grid.
        if (decimalsChanged || m_gridPackage != index || change.package != index || !MoveDataGridRows(change))
            FillDataGrid(index);
        m_gridPackage = index;
        FitDataGridColumns();
        if (rowsChanged && change.first >= 0) {
            // Bring the row just picked (or the one after a deleted point) into view, so that
            // picking along a long curve shows each new row.
            const int last = doc.LastSelectedPoint();
            if (last >= 0 && last < m_dataGrid->GetNumberRows())
                m_dataGrid->MakeCellVisible(last, 0);
        }
    } else if (!m_gridReporting) {
        SelectGridRows(*package);
    }
}

void TolvekDigitizerFrame::SelectGridRows(const DataPackage& package)
{
    wxEventBlocker blocker(m_dataGrid, wxEVT_GRID_SELECT_CELL);
    blocker.Block(wxEVT_GRID_RANGE_SELECT);
    m_dataGrid->ClearSelection();
    AddGridRows(package);
}

void TolvekDigitizerFrame::AddGridRows(const DataPackage& package)
{
    // Runs of consecutive rows become one block each: the grid keeps its selection as blocks,
    // and a range of 50,000 rows selected one by one would make every later step of it slow.
    const int rows = m_dataGrid->GetNumberRows();
    const int lastCol = m_dataGrid->GetNumberCols() - 1;
    const std::vector<int>& selected = package.selectedRows;
    size_t i = 0;
    while (i < selected.size()) {
        const int first = selected[i];
        int last = first;
        ++i;
        while (i < selected.size() && selected[i] == last + 1) {
            ++last;
            ++i;
        }
        // Rows that name no row of the grid are left out.
        const int top = std::max(first, 0), bottom = std::min(last, rows - 1);
        if (top <= bottom)
            m_dataGrid->SelectBlock(top, 0, bottom, lastCol, true);
    }
}

void TolvekDigitizerFrame::UpdateEditMenu()
{
    const Document& doc = GetDocument();
    const wxString note = doc.UndoNote();
    const wxString undo = doc.CanUndo()  ? "Undo " + doc.UndoName()
                          : note.empty() ? wxString("Undo")
                                         : "Undo (" + note + ")";
    m_menuUndo->SetItemLabel(undo + "\tCtrl+Z");
    m_menuRedo->SetItemLabel((doc.CanRedo() ? "Redo " + doc.RedoName() : wxString("Redo")) + "\tCtrl+Shift+Z");
    m_menuUndo->Enable(doc.CanUndo());
    m_menuRedo->Enable(doc.CanRedo());
}

void TolvekDigitizerFrame::OnCanvasPosition(wxCommandEvent& event)
{
    SetPositionText(event.GetString());
}

void TolvekDigitizerFrame::RefreshCalibrationGrid()
{
    const CalibrationSettings& settings = GetDocument().Settings();
    // Two rows of the two-point kind; four of an axis calibration: X1, X2, Y1, Y2.
    const int rowCount = settings.axisKind ? 4 : 2;
    if (m_calibrationGrid->GetNumberRows() != rowCount) {
        if (m_calibrationGrid->GetNumberRows() > 0)
            m_calibrationGrid->DeleteRows(0, m_calibrationGrid->GetNumberRows());
        m_calibrationGrid->AppendRows(rowCount);
        // The table grows to show all four rows of an axis calibration, and back.
        const int height = rowCount == 2 ? 90 : 90 + 2 * m_calibrationGrid->GetDefaultRowSize();
        if (m_calibrationGrid->GetMinSize().y != height) {
            m_calibrationGrid->SetMinSize(wxSize(-1, height));
            m_calibrationGrid->GetParent()->Layout();
        }
    }

    const AxisScale xScale = settings.XScale(), yScale = settings.YScale();
    if (settings.axisKind) {
        const AxisPoints& a = settings.axisPoints;
        const wxRealPoint points[4] = {a.x1, a.x2, a.y1, a.y2};
        const double values[4] = {a.valueX1, a.valueX2, a.valueY1, a.valueY2};
        const char* labels[4] = {"X1", "X2", "Y1", "Y2"};
        for (int row = 0; row < 4; ++row) {
            const bool xRow = row < 2;
            m_calibrationGrid->SetRowLabelValue(row, labels[row]);
            m_calibrationGrid->SetCellValue(row, 0, FormatNumber(points[row].x, m_gridDecimals));
            m_calibrationGrid->SetCellValue(row, 1, FormatNumber(points[row].y, m_gridDecimals));
            m_calibrationGrid->SetCellValue(row, 2,
                                            xRow ? FormatAxisValue(values[row], xScale, m_gridDecimals) : wxString());
            m_calibrationGrid->SetCellValue(row, 3,
                                            xRow ? wxString() : FormatAxisValue(values[row], yScale, m_gridDecimals));
            for (int col = 0; col < 4; ++col) {
                const bool editable = (col == 2 && xRow) || (col == 3 && !xRow);
                m_calibrationGrid->SetReadOnly(row, col, !editable);
                m_calibrationGrid->SetCellBackgroundColour(row, col, editable ? *wxGREEN : *wxLIGHT_GREY);
                m_calibrationGrid->SetCellAlignment(row, col, wxALIGN_RIGHT, wxALIGN_CENTRE);
            }
        }
        return;
    }

    const std::vector<wxRealPoint>& screen = settings.calibScreen;
    const std::vector<wxRealPoint>& real = settings.calibReal;
    for (int row = 0; row < 2; ++row) {
        const size_t i = static_cast<size_t>(row);
        const bool shown = i < screen.size() && i < real.size();
        m_calibrationGrid->SetRowLabelValue(row, wxString::Format("%d", row + 1));
        m_calibrationGrid->SetCellValue(row, 0, shown ? FormatNumber(screen[i].x, m_gridDecimals) : wxString());
        m_calibrationGrid->SetCellValue(row, 1, shown ? FormatNumber(screen[i].y, m_gridDecimals) : wxString());
        m_calibrationGrid->SetCellValue(row, 2,
                                        shown ? FormatAxisValue(real[i].x, xScale, m_gridDecimals) : wxString());
        m_calibrationGrid->SetCellValue(row, 3,
                                        shown ? FormatAxisValue(real[i].y, yScale, m_gridDecimals) : wxString());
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
    if (const DataPackage* package = GetDocument().Package(index))
        FillPackageControls(*package);
}

void TolvekDigitizerFrame::ShowPackageData(int index)
{
    if (GetDocument().Package(index)) {
        FillDataGrid(index);
        m_gridPackage = index;
    }
}

void TolvekDigitizerFrame::ClearPackageControls()
{
    m_dataTypeChoice->SetSelection(0);
    m_polygonTypeChoice->SetSelection(0);
    m_groupColourButton->SetBackgroundColour(*wxWHITE);
    m_markerColourButton->SetBackgroundColour(*wxWHITE);
    if (m_dataGrid->GetNumberRows() > 0)
        m_dataGrid->DeleteRows(0, m_dataGrid->GetNumberRows());
}

void TolvekDigitizerFrame::FillPackageControls(const DataPackage& package)
{
    // Types outside the choices' items only come from a damaged data file: show the first item.
    m_dataTypeChoice->SetSelection(package.dataType == 1 ? 1 : 0);
    m_groupColourButton->SetBackgroundColour(package.groupColour);
    m_markerColourButton->SetBackgroundColour(package.markerColour);
    m_polygonTypeChoice->SetSelection(package.polygonType == 1 ? 1 : 0);
}

void TolvekDigitizerFrame::FillDataGrid(int index)
{
    // Rewriting the rows is not the user's choice of points. The grid puts its cursor on the first
    // cell of rows appended to an empty grid and reports that as a cell selection, which would
    // make point 0 the selection; the selection handlers therefore do not hear the rewrite, and
    // the package's selected points are selected again in the new rows.
    wxEventBlocker blocker(m_dataGrid, wxEVT_GRID_SELECT_CELL);
    blocker.Block(wxEVT_GRID_RANGE_SELECT);

    DataGridTable* table = static_cast<DataGridTable*>(m_dataGrid->GetTable());
    if (m_dataGrid->GetNumberRows() > 0)
        m_dataGrid->DeleteRows(0, m_dataGrid->GetNumberRows());
    const Document& doc = GetDocument();
    const DataPackage& package = *doc.Package(index);
    const int rows = static_cast<int>(package.screenPoints.size());
    if (rows == 0)
        return;
    // Row i shows point i: FormatNumber of its screen and real x and y with m_gridDecimals,
    // aligned right and centred vertically (DataGridTable formats a cell when it is shown).
    m_dataGrid->AppendRows(rows);
    table->ShowPoints(doc, index, m_gridDecimals);
    FitDataGridRowLabels();
    AddGridRows(package);
}

bool TolvekDigitizerFrame::MoveDataGridRows(const DocumentChange& change)
{
    wxEventBlocker blocker(m_dataGrid, wxEVT_GRID_SELECT_CELL);
    blocker.Block(wxEVT_GRID_RANGE_SELECT);
    DataGridTable* table = static_cast<DataGridTable*>(m_dataGrid->GetTable());
    if (!table->MoveRows(change, m_gridDecimals))
        return false;
    FitDataGridRowLabels();
    // The old selection moved with the rows; the package's is selected again.
    m_dataGrid->ClearSelection();
    if (const DataPackage* package = GetDocument().Package(change.package))
        AddGridRows(*package);
    return true;
}

void TolvekDigitizerFrame::SetPositionText(const wxString& text)
{
    m_statusBar->SetStatusText(text, 1);
}

void TolvekDigitizerFrame::OnClose(wxCloseEvent& event)
{
    // Cancel (and Escape) keeps the window open with the work in it; so does a save that failed
    // after a Yes, or that the user declined at the question about replacing the project file,
    // where the close may be refused. A Save As dialog given up still closes.
    const int answer = wxMessageBox("Do you want to save the current project?", "Tolvek Digitizer",
                                    wxYES_NO | wxCANCEL | wxICON_QUESTION);
    if (answer == wxCANCEL && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (answer == wxYES) {
        const SaveOutcome saved = SaveProject();
        if ((saved == SaveOutcome::Failed || saved == SaveOutcome::NotReplaced) && event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    Destroy();
}

void TolvekDigitizerFrame::OnUndo(wxCommandEvent&)
{
    m_undoing = true;
    GetDocument().Undo();
    m_undoing = false;
}

void TolvekDigitizerFrame::OnRedo(wxCommandEvent&)
{
    GetDocument().Redo();
}

// Whether the keyboard focus lies in the data grid (or a window of it) or the canvas.
bool TolvekDigitizerFrame::FocusInDataOrCanvas() const
{
    for (const wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == m_dataGrid || w == static_cast<const wxWindow*>(m_canvas))
            return true;
    return false;
}

void TolvekDigitizerFrame::OnCharHook(wxKeyEvent& event)
{
    // The grids take the keys they see, so the history's keys are caught before they reach
    // them; a cell being edited keeps them for its own text.
    const bool editing = m_calibrationGrid->IsCellEditControlShown() || m_dataGrid->IsCellEditControlShown();
    const int key = event.GetKeyCode();
    if (!editing && event.GetModifiers() == wxMOD_CONTROL && (key == 'Z' || key == 'z')) {
        m_undoing = true;
        GetDocument().Undo();
        m_undoing = false;
        return;
    }
    if (!editing && ((event.GetModifiers() == (wxMOD_CONTROL | wxMOD_SHIFT) && (key == 'Z' || key == 'z')) ||
                     (event.GetModifiers() == wxMOD_CONTROL && (key == 'Y' || key == 'y')))) {
        GetDocument().Redo();
        return;
    }
    if (!editing && event.GetModifiers() == wxMOD_CONTROL && (key == 'C' || key == 'c') && FocusInDataOrCanvas()) {
        CopyData();
        return;
    }
    if (editing) {
        event.Skip();
        return;
    }
    // Delete in the data grid, whichever of its parts has the focus (cells, row or column labels).
    wxWindow* focus = wxWindow::FindFocus();
    const bool inDataGrid = focus && (focus == m_dataGrid || m_dataGrid->IsDescendant(focus));
    if (inDataGrid && (key == WXK_DELETE || key == WXK_NUMPAD_DELETE) && event.GetModifiers() == wxMOD_NONE) {
        DeleteGridSelection();
        return;
    }
    // The menu accelerators, which the grids would otherwise take as their own keys. A text
    // field keeps its own editing keys (paste, copy, cut, select all).
    const bool textKey =
        event.GetModifiers() == wxMOD_CONTROL &&
        (key == 'V' || key == 'v' || key == 'C' || key == 'c' || key == 'X' || key == 'x' || key == 'A' || key == 'a');
    const bool textField =
        dynamic_cast<wxTextEntry*>(focus) || dynamic_cast<wxSpinCtrl*>(focus) || dynamic_cast<wxSpinCtrlDouble*>(focus);
    const int command = textKey && textField ? wxID_NONE : AcceleratorCommand(event);
    if (command != wxID_NONE) {
        wxCommandEvent menu(wxEVT_COMMAND_MENU_SELECTED, command);
        menu.SetEventObject(this);
        if (wxMenuItem* item = m_menubar->FindItem(command); item && item->IsCheckable()) {
            item->Check(!item->IsChecked());
            menu.SetInt(item->IsChecked());
        }
        ProcessWindowEvent(menu);
        return;
    }
    event.Skip();
}

void TolvekDigitizerFrame::OnQuit(wxCommandEvent&)
{
    Close(false);
}
