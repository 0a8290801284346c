#include "canvas/magnifier.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <algorithm>

#include "canvas/guipanel.h"

Magnifier::Magnifier(GUIPanel* canvas) : wxPopupWindow(wxGetTopLevelParent(canvas), wxBORDER_SIMPLE), m_canvas(canvas)
{
    SetClientSize(kSize, kSize);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &Magnifier::OnPaint, this);
}

wxPoint Magnifier::PlaceBeside(const wxPoint& mouse, const wxRect& bounds, const wxSize& size)
{
    // Right of and below the mouse; left of or above it where that would leave the bounds. Either
    // way the mouse lies outside the window.
    int x = mouse.x + kGap, y = mouse.y + kGap;
    if (x + size.x > bounds.GetRight() + 1)
        x = mouse.x - kGap - size.x;
    if (y + size.y > bounds.GetBottom() + 1)
        y = mouse.y - kGap - size.y;
    // Kept inside the bounds as far as that leaves the mouse outside.
    if (x < bounds.x && mouse.x + kGap + size.x <= bounds.GetRight() + 1)
        x = mouse.x + kGap;
    if (y < bounds.y && mouse.y + kGap + size.y <= bounds.GetBottom() + 1)
        y = mouse.y + kGap;
    return wxPoint(x, y);
}

void Magnifier::Follow(const wxPoint& mouse, const wxRect& bounds)
{
    const wxPoint at = PlaceBeside(mouse, bounds, GetSize());
    if (at != GetPosition())
        Move(at);
    if (!IsShown())
        Show();
    Refresh(false);
}

void Magnifier::SetFactor(int factor)
{
    m_factor = std::clamp(factor, 2, 8);
    if (IsShown())
        Refresh(false);
}

void Magnifier::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    dc.DrawBitmap(m_canvas->RenderMagnified(size, m_factor), 0, 0);
    // The crosshair through the middle of the pixel under the mouse, in black and white so that
    // it shows on any picture.
    const int cx = size.x / 2, cy = size.y / 2;
    dc.SetPen(wxPen(*wxWHITE, 3));
    dc.DrawLine(cx - 12, cy, cx - 3, cy);
    dc.DrawLine(cx + 3, cy, cx + 12, cy);
    dc.DrawLine(cx, cy - 12, cx, cy - 3);
    dc.DrawLine(cx, cy + 3, cx, cy + 12);
    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.DrawLine(cx - 12, cy, cx - 3, cy);
    dc.DrawLine(cx + 3, cy, cx + 12, cy);
    dc.DrawLine(cx, cy - 12, cx, cy - 3);
    dc.DrawLine(cx, cy + 3, cx, cy + 12);
}
