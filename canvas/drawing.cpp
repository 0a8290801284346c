// The canvas paint: background, picture, grid, calibration marks, packages, selection.
#include "canvas/guipanel.h"

#include <memory>

#include <wx/dcclient.h>
#include <wx/graphics.h>

void GUIPanel::OnDraw(wxDC&)
{
    wxPaintDC dc(this);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc)
        Draw(*gc, GetSize());
}

void GUIPanel::Draw(wxGraphicsContext&, const wxSize&) const
{
    // TODO(drawing)
}
