#include "canvas/guipanel.h"

#include <cstdlib>

#include "app/tolvekdigitizerframe.h"

namespace {

// A package colour from three calls of rand(), never seeded, so every run gives the same
// sequence: each channel is the low eight bits of the negated value; blue first, then green, red.
wxColour RandomColour()
{
    const unsigned char blue = static_cast<unsigned char>(-std::rand() & 0xFF);
    const unsigned char green = static_cast<unsigned char>(-std::rand() & 0xFF);
    const unsigned char red = static_cast<unsigned char>(-std::rand() & 0xFF);
    return wxColour(red, green, blue, 255);
}

} // namespace

GUIPanel::GUIPanel(wxWindow* parent, wxWindowID id)
    : wxScrolled<wxWindow>(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel")
{
    SetWindowStyle(wxFULL_REPAINT_ON_RESIZE);
    SetBackgroundColour(*wxWHITE);
    SetWindowStyle(wxBORDER_THEME);
    Reset();
}

GUIPanel::~GUIPanel() = default;

TolvekDigitizerFrame* GUIPanel::GetMainFrame() const
{
    wxWindow* pane = GetParent();
    wxWindow* splitter = pane ? pane->GetParent() : nullptr;
    wxWindow* frame = splitter ? splitter->GetParent() : nullptr;
    return dynamic_cast<TolvekDigitizerFrame*>(frame);
}

void GUIPanel::Reset()
{
    m_pickMode = false;
    m_mouseX = 0.0;
    m_mouseY = 0.0;
    m_calibScreen.clear();
    m_calibReal.clear();
    m_calibrating = false;
    m_lastPickX = -1.0;
    m_lastPickY = -1.0;
    m_calibCount = 0;
    m_selectedPackage = -1;
    m_zoom = 1.0;
    m_angle = 0.0;
    m_gridMode = 3;
    m_decimals = 2;
    m_packageShown = 0;
    m_calibScreen.push_back(wxRealPoint(10, 10));
    m_calibScreen.push_back(wxRealPoint(100, 100));
    m_calibReal.push_back(wxRealPoint(10, 10));
    m_calibReal.push_back(wxRealPoint(100, 100));
    m_xLog = false;
    m_yLog = false;
    m_packages.clear();
    m_image = wxImage();
    m_bitmap = wxBitmap();
    ++m_bitmapGeneration;
}

void GUIPanel::AddPackage(const wxString& name)
{
    DataPackage package;
    package.name = name;
    package.groupColour = RandomColour();
    package.markerColour = RandomColour();
    m_packages.push_back(package);
    m_selectedPackage = static_cast<int>(m_packages.size()) - 1;
    Refresh();
}

void GUIPanel::DeletePackage(int index)
{
    if (index < 0 || index >= static_cast<int>(m_packages.size()))
        return;
    m_packages.erase(m_packages.begin() + index);
    m_selectedPackage = -1;
    Refresh();
}

namespace {
bool ValidIndex(int index, const std::vector<DataPackage>& packages)
{
    return index >= 0 && index < static_cast<int>(packages.size());
}
} // namespace

void GUIPanel::SetDataType(int index, int type)
{
    if (!ValidIndex(index, m_packages))
        return;
    m_packages[index].dataType = static_cast<DataType>(type);
    Refresh();
}

void GUIPanel::SetPolygonType(int index, int type)
{
    if (!ValidIndex(index, m_packages))
        return;
    m_packages[index].polygonType = static_cast<PolygonType>(type);
    Refresh();
}

void GUIPanel::SetGroupColour(int index, const wxColour& colour)
{
    if (!ValidIndex(index, m_packages))
        return;
    m_packages[index].groupColour = colour;
    Refresh();
}

void GUIPanel::SetMarkerColour(int index, const wxColour& colour)
{
    if (!ValidIndex(index, m_packages))
        return;
    m_packages[index].markerColour = colour;
    Refresh();
}

void GUIPanel::SetGridMode(int mode)
{
    m_gridMode = mode;
    Refresh();
}

void GUIPanel::SetDecimals(int decimals)
{
    m_decimals = decimals;
    Refresh();
}

void GUIPanel::SetPackageShown(int mode)
{
    m_packageShown = mode;
    Refresh();
}
