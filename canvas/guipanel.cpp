#include "canvas/guipanel.h"
#include "canvas/magnifier.h"

wxDEFINE_EVENT(EVT_CANVAS_POSITION, wxCommandEvent);
wxDEFINE_EVENT(EVT_CANVAS_MAGNIFIER, wxCommandEvent);

GUIPanel::GUIPanel(wxWindow* parent, wxWindowID id)
    : wxScrolled<wxWindow>(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS, "panel"),
      m_doc(new Document)
{
    SetWindowStyle(wxFULL_REPAINT_ON_RESIZE);
    SetBackgroundColour(*wxWHITE);
    SetWindowStyle(wxBORDER_THEME | wxWANTS_CHARS);
    m_doc->AddListener(this);
    Reset();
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

void GUIPanel::Reset()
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
    m_doc->Reset();
    m_bitmap = wxBitmap();
    ++m_bitmapGeneration;
}

void GUIPanel::AddPackage(const wxString& name)
{
    m_doc->AddPackage(name);
}

void GUIPanel::DeletePackage(int index)
{
    m_doc->DeletePackage(index);
}

void GUIPanel::SetDataType(int index, int type)
{
    m_doc->SetDataType(index, static_cast<DataType>(type));
}

void GUIPanel::SetPolygonType(int index, int type)
{
    m_doc->SetPolygonType(index, static_cast<PolygonType>(type));
}

void GUIPanel::SetGroupColour(int index, const wxColour& colour)
{
    m_doc->SetGroupColour(index, colour);
}

void GUIPanel::SetMarkerColour(int index, const wxColour& colour)
{
    m_doc->SetMarkerColour(index, colour);
}

void GUIPanel::SetGridMode(int mode)
{
    m_doc->SetGridMode(static_cast<GridMode>(mode));
}

void GUIPanel::SetDecimals(int decimals)
{
    m_doc->SetDecimals(decimals);
}

void GUIPanel::SetPackageShown(int mode)
{
    m_doc->SetPackageShown(static_cast<PackageShown>(mode));
}
