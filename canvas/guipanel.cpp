#include "canvas/guipanel.h"
#include "canvas/magnifier.h"

wxDEFINE_EVENT(EVT_CANVAS_POSITION, wxCommandEvent);
wxDEFINE_EVENT(EVT_CANVAS_MAGNIFIER, wxCommandEvent);
wxDEFINE_EVENT(EVT_CANVAS_TOOL, wxCommandEvent);

GUIPanel::GUIPanel(wxWindow* parent, wxWindowID id, ProjectContext& context)
    : wxScrolled<wxWindow>(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS,
                           "panel"),
      m_context(context), m_doc(&context.Doc())
{
    SetWindowStyle(wxFULL_REPAINT_ON_RESIZE);
    SetBackgroundColour(*wxWHITE);
    SetWindowStyle(wxBORDER_THEME | wxWANTS_CHARS);
    m_doc->AddListener(this);
    m_tool = MakeTool(ToolKind::Select, *this);
    ResetView();
    // The document may already hold a picture (a context the canvas joins late).
    if (m_doc->Picture().IsOk())
        RebuildBitmap();
}

GUIPanel::~GUIPanel()
{
    // The magnifier draws through the canvas: it goes first.
    delete m_magnifier;
    if (m_extraction)
        m_extraction->RemoveListener(this);
    m_doc->RemoveListener(this);
}

void GUIPanel::OnDocumentChanged(const DocumentChange& change)
{
    if (change.what & DocumentChange::Picture) {
        // A box or polygon half drawn lies on the picture as it was.
        if (IsExtractionTool(ActiveTool()))
            EndTool();
        if (m_doc->Picture().IsOk()) {
            RebuildBitmap();
        } else if (m_bitmap.IsOk()) {
            // Without a picture the angle is only kept; the next picture is turned by it.
            m_bitmap = wxBitmap();
            ++m_bitmapGeneration;
        }
    }
    // A calibration begun or ended: its tool comes or goes (an extraction tool stays first).
    if (!IsExtractionTool(ActiveTool()))
        SwitchTool(RestingTool(), false);
    if (change.what & ~DocumentChange::History) {
        Refresh();
        // The magnifier shows the same drawing (it is painted anew as it is placed), and shows
        // while a calibration waits.
        UpdateMagnifier();
    }
}

void GUIPanel::ResetView()
{
    m_mouseX = 0.0;
    m_mouseY = 0.0;
    m_zoom = 1.0;
    m_zoomAnchored = false;
    // A region half drawn belongs to the project that goes.
    m_chosen = ToolKind::Select;
    SwitchTool(RestingTool(), true);
    m_bitmap = wxBitmap();
    ++m_bitmapGeneration;
}

// --- Tools ---

ToolKind GUIPanel::RestingTool() const
{
    if (m_doc->IsCalibrating())
        return ToolKind::Calibrate;
    if (m_doc->IsAxisCalibrating())
        return ToolKind::AxisCalibrate;
    return m_chosen;
}

void GUIPanel::SetTool(ToolKind kind)
{
    if (IsExtractionTool(kind)) {
        SwitchTool(kind, true);
        return;
    }
    m_chosen = kind;
    SwitchTool(RestingTool(), true);
}

void GUIPanel::EndTool()
{
    SwitchTool(RestingTool(), true);
}

void GUIPanel::SwitchTool(ToolKind kind, bool notifyAlways)
{
    if (IsExtractionTool(kind) && !m_extraction)
        kind = RestingTool();
    const bool changed = kind != m_tool->Kind();
    if (changed) {
        const bool hadOverlay = m_tool->HasOverlay();
        // The old tool may be running the handler that ended it; it goes once that returns.
        m_tool = MakeTool(kind, *this);
        UpdateCapture();
        if (hadOverlay)
            Refresh();
        UpdateMagnifier();
    }
    SetCursor(m_tool->Cursor());
    if (!changed && !notifyAlways)
        return;
    wxCommandEvent notice(EVT_CANVAS_TOOL, GetId());
    notice.SetEventObject(this);
    notice.SetInt(static_cast<int>(kind));
    ProcessWindowEvent(notice);
}

void GUIPanel::UpdateCapture()
{
    const bool wanted = m_pan.Active() || m_tool->HoldsMouse();
    if (wanted && !HasCapture())
        CaptureMouse();
    else if (!wanted && HasCapture())
        ReleaseMouse();
}
