/*
 * Turns two alternative ways of giving X values into one WideColumns. The constructor scans the
 * packages once to fill the name list and the proposed range; after that the controls hold all the
 * state, and the packages are not consulted again. GetColumns reads the controls back when called:
 * xPackage is then the chosen position in the list, counted from 0, or -1 for the typed range. For
 * the range it checks only that the three texts read as numbers.
 */
#include "app/widecolumnsdialog.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "persist/textformats.h"

namespace {

// A number as the user typed it: with "." as the program writes numbers, or in the user's
// locale (a decimal comma, say).
bool ReadNumber(const wxString& text, double& value)
{
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    // In a decimal comma locale "1.5" reads at the first attempt, while "1,5" fails there and
    // reads at the second.
    return trimmed.ToCDouble(&value) || trimmed.ToDouble(&value);
}

} // namespace

WideColumnsDialog::WideColumnsDialog(wxWindow* parent, const std::vector<DataPackage>& packages, int selected)
    : wxDialog(parent, wxID_ANY, "Wide CSV: common X values")
{
    // Started the wrong way round, so that the first finite X replaces both; if there is none, low
    // stays above high.
    double low = INFINITY, high = -INFINITY;
    wxArrayString names;
    for (const DataPackage& package : packages) {
        names.Add(CleanPackageName(package.name));
        for (const wxRealPoint& point : package.realPoints)
            if (std::isfinite(point.x)) {
                low = std::min(low, point.x);
                high = std::max(high, point.x);
            }
    }
    if (!(low <= high))
        low = high = 0;

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                "One X column and one column per package; each package's Y is\n"
                                "interpolated at these X values, empty outside its points."),
               0, wxALL, 10);

    // wxRB_GROUP opens the group that m_fromRange, created later without the flag, joins:
    // selecting one clears the other.
    m_fromPackage =
        new wxRadioButton(this, wxID_ANY, "The X values of package", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_packageChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
    m_packageChoice->SetSelection(IsPackageIndex(selected, packages) ? selected : 0);
    wxBoxSizer* packageRow = new wxBoxSizer(wxHORIZONTAL);
    packageRow->Add(m_fromPackage, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    packageRow->Add(m_packageChoice, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(packageRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    m_fromRange = new wxRadioButton(this, wxID_ANY, "From");
    m_fromText = new wxTextCtrl(this, wxID_ANY, ShortestNumber(low));
    m_toText = new wxTextCtrl(this, wxID_ANY, ShortestNumber(high));
    // X from 0 to 50 proposes 0.5; when all X are equal the division would give a step of 0, so 1
    // stands in.
    m_stepText = new wxTextCtrl(this, wxID_ANY, ShortestNumber(high > low ? (high - low) / 100 : 1));
    wxBoxSizer* rangeRow = new wxBoxSizer(wxHORIZONTAL);
    rangeRow->Add(m_fromRange, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    rangeRow->Add(m_fromText, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    rangeRow->Add(new wxStaticText(this, wxID_ANY, "to"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    rangeRow->Add(m_toText, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    rangeRow->Add(new wxStaticText(this, wxID_ANY, "step"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    rangeRow->Add(m_stepText, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(rangeRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    m_fromPackage->SetValue(true);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);
}

bool WideColumnsDialog::GetColumns(WideColumns& columns, wxString* error) const
{
    if (m_fromPackage->GetValue()) {
        columns.xPackage = m_packageChoice->GetSelection();
        return true;
    }
    // Set before the texts are read, so after a false return columns may be partly changed.
    columns.xPackage = -1;
    if (ReadNumber(m_fromText->GetValue(), columns.from) && ReadNumber(m_toText->GetValue(), columns.to) &&
        ReadNumber(m_stepText->GetValue(), columns.step))
        return true;
    if (error)
        *error = "The X range takes three numbers: from, to and step.";
    return false;
}
