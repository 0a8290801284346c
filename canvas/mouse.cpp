// Mouse handling: the pointer position, calibration and data picks, point selection and deletion.
#include "canvas/guipanel.h"

#include "app/tolvekdigitizerframe.h"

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

void GUIPanel::OnMotion(wxMouseEvent&) {}
void GUIPanel::OnLeftUp(wxMouseEvent&) {}
void GUIPanel::OnScroll(wxScrollWinEvent&) {}
void GUIPanel::SetPickMode(bool on) { m_pickMode = on; }
void GUIPanel::SetSelectedPoints(int, const std::vector<int>&) {}
void GUIPanel::DeleteSelectedPoints() {}
int GUIPanel::GetLastSelectedPoint() const { return -1; }
