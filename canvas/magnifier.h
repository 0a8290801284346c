// The magnifier: a small window beside the mouse showing the canvas's drawing around it,
// enlarged, with a crosshair at the mouse. It is a second view of the same drawing (the canvas
// renders it, GUIPanel::RenderMagnified), follows the mouse over the canvas without ever lying
// under it, and stays inside the main window, changing sides near its edges.
#pragma once

#include <wx/popupwin.h>

class GUIPanel;

class Magnifier : public wxPopupWindow
{
public:
    // The side of the square window, in window pixels, and its distance from the mouse.
    static constexpr int kSize = 200;
    static constexpr int kGap = 24;

    Magnifier(GUIPanel* canvas);

    // Shows it beside the mouse at screen position mouse, inside bounds (screen pixels), and
    // paints it anew.
    void Follow(const wxPoint& mouse, const wxRect& bounds);
    // Where Follow puts the window's top-left corner (screen pixels).
    static wxPoint PlaceBeside(const wxPoint& mouse, const wxRect& bounds, const wxSize& size);

    void SetFactor(int factor);
    int Factor() const { return m_factor; }

private:
    void OnPaint(wxPaintEvent& event);

    GUIPanel* m_canvas;
    int m_factor = 4;
};
