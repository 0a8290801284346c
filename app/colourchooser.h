// How the main window asks the user for a colour. The program shows the standard colour
// dialog; tests install their own chooser, since the native dialog cannot be answered with a
// colour of the test's choice.
#pragma once

#include <functional>

#include <wx/colour.h>

class wxWindow;

// Asks for a colour with parent as the dialog's parent; true and the colour in chosen when the
// user confirmed one, false when the user cancelled.
using ColourChooser = std::function<bool(wxWindow* parent, wxColour& chosen)>;

bool ChooseColour(wxWindow* parent, wxColour& chosen);

// Replaces the chooser that ChooseColour uses; an empty chooser brings back the colour dialog.
void SetColourChooser(ColourChooser chooser);
