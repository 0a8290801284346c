// Asks where the wide CSV export takes its common X values from: one package's points, or a
// step in real X units over a range.
#pragma once

#include <vector>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "core/datapackage.h"
#include "persist/exportformats.h"

class WideColumnsDialog : public wxDialog
{
public:
    // The package choice lists packages (selected: the given one, the first when it names none);
    // the range proposes the real X values of all packages, from their least to their greatest,
    // in a hundred steps.
    WideColumnsDialog(wxWindow* parent, const std::vector<DataPackage>& packages, int selected);

    // The columns as the controls say; false, with *error, when a range number does not read.
    bool GetColumns(WideColumns& columns, wxString* error) const;

    wxRadioButton* m_fromPackage;
    wxChoice* m_packageChoice;
    wxRadioButton* m_fromRange;
    wxTextCtrl* m_fromText;
    wxTextCtrl* m_toText;
    wxTextCtrl* m_stepText;
};
