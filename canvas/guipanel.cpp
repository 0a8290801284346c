#include "canvas/guipanel.h"
#include "canvas/magnifier.h"

wxDEFINE_EVENT(EVT_CANVAS_POSITION, wxCommandEvent);
wxDEFINE_EVENT(EVT_CANVAS_MAGNIFIER, wxCommandEvent);
wxDEFINE_EVENT(EVT_CANVAS_CALIBRATION_PICK, wxCommandEvent);
wxDEFINE_EVENT(EVT_CANVAS_AXIS_PICKS_DONE, wxCommandEvent);

GUIPanel::GUIPanel(wxWindow* parent, wxWindowID id, ProjectContext& context)
    : wxScrolled<wxWindow>(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS, "panel"),
      m_context(context), m_doc(&context.Doc())
{
    SetWindowStyle(wxFULL_REPAINT_ON_RESIZE);
    SetBackgroundColour(*wxWHITE);
    SetWindowStyle(wxBORDER_THEME | wxWANTS_CHARS);
    m_doc->AddListener(this);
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
        if (m_extractionTool != ExtractionTool::None)
            EndExtractionTool();
        if (m_doc->Picture().IsOk()) {
            RebuildBitmap();
        } else if (m_bitmap.IsOk()) {
            // Without a picture the angle is only kept; the next picture is turned by it.
            m_bitmap = wxBitmap();
            ++m_bitmapGeneration;
        }
    }
    const bool calibrating = m_doc->IsCalibrating() || m_doc->IsAxisCalibrating();
    if (calibrating != m_calibratingCursor) {
        m_calibratingCursor = calibrating;
        SetCursor(m_calibratingCursor || m_pickMode ? *wxCROSS_CURSOR : *wxSTANDARD_CURSOR);
    }
    if (change.what & ~DocumentChange::History) {
        Refresh();
        // The magnifier shows the same drawing (it is painted anew as it is placed), and shows
        // while a calibration waits.
        UpdateMagnifier();
    }
}

void GUIPanel::ResetView()
{
    m_pickMode = false;
    m_mouseX = 0.0;
    m_mouseY = 0.0;
    m_zoom = 1.0;
    m_zoomAnchored = false;
    // A region half drawn belongs to the project that goes.
    m_extractionTool = ExtractionTool::None;
    m_regionDraft.clear();
    m_boxDragging = false;
    m_bitmap = wxBitmap();
    ++m_bitmapGeneration;
}
