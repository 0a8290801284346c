#include "app/colourchooser.h"

#include <wx/colordlg.h>

namespace {

// A standard colour dialog with default colour data: it does not start from the colour that
// is being replaced.
bool ShowColourDialog(wxWindow* parent, wxColour& chosen)
{
    wxColourDialog dialog(parent);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetColourData().GetColour();
    return true;
}

ColourChooser& CurrentChooser()
{
    static ColourChooser chooser = ShowColourDialog;
    return chooser;
}

} // namespace

bool ChooseColour(wxWindow* parent, wxColour& chosen)
{
    return CurrentChooser()(parent, chosen);
}

void SetColourChooser(ColourChooser chooser)
{
    CurrentChooser() = chooser ? std::move(chooser) : ColourChooser(ShowColourDialog);
}
