/*
 * Lays out the controls of a scrolled panel for automatic extraction and binds their events to the
 * class's On methods. The controls run from top to bottom in the order of the work: a colour, a
 * region of the picture, what to find in it, and how the found points go into a package. The
 * constructor does all of it in one pass: controls and sizers first, then the width and scrolling
 * that depend on them, and the events last, so that no handler runs on a half-built panel. It sets
 * starting values only and does no extraction itself.
 */
#include "gui/extractpanel_base.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>

ExtractPanelBase::ExtractPanelBase(wxWindow* parent, wxWindowID id)
    : wxScrolled<wxPanel>(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxVSCROLL, "extractpanel")
{
    wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
    auto label = [this](const wxString& text) { return new wxStaticText(this, wxID_ANY, text); };
    // Zero rows lets the grid grow as needed. Cells fill from left to right, so the order of the
    // Add calls decides what stands beside what. Both columns are growable and share the spare
    // width.
    auto twoColumns = [] {
        wxFlexGridSizer* grid = new wxFlexGridSizer(0, 2, 3, 3);
        grid->AddGrowableCol(0);
        grid->AddGrowableCol(1);
        return grid;
    };

    // The title with Close beside it, and the message line under them: what the last action did.
    wxBoxSizer* titleRow = new wxBoxSizer(wxHORIZONTAL);
    wxStaticText* title = label("Extract Automatically");
    // Derived from the label's own font, so the size and face stay those of the system.
    title->SetFont(title->GetFont().Bold());
    // The share of 1 gives the title the spare width and pushes Close to the right edge.
    titleRow->Add(title, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
    m_closeButton = new wxButton(this, wxID_ANY, "Close", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    titleRow->Add(m_closeButton, 0);
    panelSizer->Add(titleRow, 0, wxEXPAND | wxALL, 3);
    // The height is fixed and the control does not resize itself to its label, so a new message
    // leaves the controls below where they are.
    m_messageText =
        new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 36), wxST_NO_AUTORESIZE);
    panelSizer->Add(m_messageText, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    // COLOUR
    wxStaticBoxSizer* colourSizer = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "COLOUR"), wxVERTICAL);
    wxFlexGridSizer* colourGrid = twoColumns();
    m_pickColourButton =
        new wxToggleButton(this, wxID_ANY, "Pick from Picture", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    colourGrid->Add(m_pickColourButton, 0, wxEXPAND);
    m_colourSwatch = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(40, -1), wxBORDER_SIMPLE);
    colourGrid->Add(m_colourSwatch, 0, wxEXPAND);
    m_packageColourButton =
        new wxButton(this, wxID_ANY, "Package Colour", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    colourGrid->Add(m_packageColourButton, 0, wxEXPAND);
    m_darkPixelsButton = new wxButton(this, wxID_ANY, "Dark Pixels", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    colourGrid->Add(m_darkPixelsButton, 0, wxEXPAND);
    colourSizer->Add(colourGrid, 0, wxEXPAND | wxALL, 3);
    // The label holds a Greek letter, so it is read as UTF-8 explicitly instead of by the current
    // locale. Its 20 is plain text and has to match the slider's starting value below; moving the
    // slider does not change it by itself.
    m_distanceLabel = label(wxString::FromUTF8("Distance (\u0394E): 20"));
    colourSizer->Add(m_distanceLabel, 0, wxLEFT | wxRIGHT | wxTOP, 3);
    m_distanceSlider = new wxSlider(this, wxID_ANY, 20, 1, 100, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
    colourSizer->Add(m_distanceSlider, 0, wxEXPAND | wxALL, 3);
    panelSizer->Add(colourSizer, 0, wxEXPAND | wxALL, 3);

    // REGION
    wxStaticBoxSizer* regionSizer = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "REGION"), wxVERTICAL);
    wxFlexGridSizer* regionGrid = twoColumns();
    m_plotAreaButton = new wxButton(this, wxID_ANY, "Plot Area", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    regionGrid->Add(m_plotAreaButton, 0, wxEXPAND);
    // Fills the cell beside Plot Area, so that Box and Polygon share the next row, and the two
    // Leave Out buttons the one after.
    regionGrid->AddSpacer(0);
    // Toggle buttons do not form a group as radio buttons do: pressing one of these four leaves
    // the others as they are, unless a handler releases them.
    m_boxButton = new wxToggleButton(this, wxID_ANY, "Box", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    regionGrid->Add(m_boxButton, 0, wxEXPAND);
    m_polygonButton = new wxToggleButton(this, wxID_ANY, "Polygon", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    regionGrid->Add(m_polygonButton, 0, wxEXPAND);
    m_leaveOutBoxButton =
        new wxToggleButton(this, wxID_ANY, "Leave Out Box", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    regionGrid->Add(m_leaveOutBoxButton, 0, wxEXPAND);
    m_leaveOutPolygonButton =
        new wxToggleButton(this, wxID_ANY, "Leave Out Polygon", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    regionGrid->Add(m_leaveOutPolygonButton, 0, wxEXPAND);
    regionSizer->Add(regionGrid, 0, wxEXPAND | wxALL, 3);
    panelSizer->Add(regionSizer, 0, wxEXPAND | wxALL, 3);

    // FIND
    wxStaticBoxSizer* findSizer = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "FIND"), wxVERTICAL);
    wxBoxSizer* kindRow = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a group that runs until the next button with that flag, so Line and
    // Markers exclude each other only.
    m_lineRadio = new wxRadioButton(this, wxID_ANY, "Line", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    kindRow->Add(m_lineRadio, 0, wxRIGHT, 10);
    m_markersRadio = new wxRadioButton(this, wxID_ANY, "Markers");
    kindRow->Add(m_markersRadio, 0);
    findSizer->Add(kindRow, 0, wxALL, 3);

    wxFlexGridSizer* samplingGrid = twoColumns();
    m_everyPixelsRadio =
        new wxRadioButton(this, wxID_ANY, "Every N pixels", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    samplingGrid->Add(m_everyPixelsRadio, 0, wxALIGN_CENTER_VERTICAL);
    m_everyPixelsSpin =
        new wxSpinCtrl(this, wxID_ANY, "5", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 1000, 5);
    samplingGrid->Add(m_everyPixelsSpin, 0, wxEXPAND);
    m_realStepRadio = new wxRadioButton(this, wxID_ANY, "Step in X");
    samplingGrid->Add(m_realStepRadio, 0, wxALIGN_CENTER_VERTICAL);
    // wxTE_PROCESS_ENTER is needed for the wxEVT_TEXT_ENTER bound below. The field takes any text,
    // so a handler also sees unfinished input such as "0." or an empty string.
    m_realStepText = new wxTextCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    samplingGrid->Add(m_realStepText, 0, wxEXPAND);
    m_atPackageRadio = new wxRadioButton(this, wxID_ANY, "At X of package");
    samplingGrid->Add(m_atPackageRadio, 0, wxALIGN_CENTER_VERTICAL);
    // Starts with no entries and so no selection; GetSelection gives wxNOT_FOUND until it is
    // filled and one is chosen.
    m_atPackageChoice = new wxChoice(this, wxID_ANY);
    samplingGrid->Add(m_atPackageChoice, 0, wxEXPAND);
    // The marker sizes share the grid of the sampling rows so that their columns line up.
    m_smallestLabel = label("Smallest marker");
    samplingGrid->Add(m_smallestLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_smallestSpin = new wxSpinCtrl(this, wxID_ANY, "4", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 500, 4);
    samplingGrid->Add(m_smallestSpin, 0, wxEXPAND);
    m_largestLabel = label("Largest marker");
    samplingGrid->Add(m_largestLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_largestSpin = new wxSpinCtrl(this, wxID_ANY, "12", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 500, 12);
    samplingGrid->Add(m_largestSpin, 0, wxEXPAND);
    findSizer->Add(samplingGrid, 0, wxEXPAND | wxALL, 3);
    panelSizer->Add(findSizer, 0, wxEXPAND | wxALL, 3);

    // Actions
    wxFlexGridSizer* actionGrid = twoColumns();
    m_findButton = new wxButton(this, wxID_ANY, "Find", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    actionGrid->Add(m_findButton, 0, wxEXPAND);
    m_addButton = new wxButton(this, wxID_ANY, "Add to Package", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    actionGrid->Add(m_addButton, 0, wxEXPAND);
    panelSizer->Add(actionGrid, 0, wxEXPAND | wxALL, 3);
    wxArrayString modes;
    // The position is what the choice reports: 0 replaces, 1 adds. A new mode belongs at the end,
    // or the existing numbers shift.
    modes.Add("Replace points in region");
    modes.Add("Add to points");
    m_addModeChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, modes);
    // A wxChoice starts with nothing selected, so the default has to be set. This call sends no
    // event.
    m_addModeChoice->SetSelection(0);
    panelSizer->Add(m_addModeChoice, 0, wxEXPAND | wxALL, 3);

    SetSizer(panelSizer);
    // The controls' width and a scroll bar beside them; any height.
    const int width = panelSizer->GetMinSize().x + std::max(16, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
    // With controls 250 wide and a scroll bar of 15, the width is 250 + 16 = 266. The 16 also
    // serves where the system reports no scroll bar width, which comes back as -1.
    SetMinSize(wxSize(width, 100));
    // A step of 0 turns horizontal scrolling off, which is why the minimum width has to hold all
    // the controls. Vertically it moves in steps of 10 pixels.
    SetScrollRate(0, 10);
    // Sets the scrollable area from the sizer and leaves the window's own size alone, so it has to
    // come after SetSizer.
    FitInside();

    m_pickColourButton->Bind(wxEVT_TOGGLEBUTTON, &ExtractPanelBase::OnPickColour, this);
    m_packageColourButton->Bind(wxEVT_BUTTON, &ExtractPanelBase::OnPackageColour, this);
    m_darkPixelsButton->Bind(wxEVT_BUTTON, &ExtractPanelBase::OnDarkPixels, this);
    m_distanceSlider->Bind(wxEVT_SLIDER, &ExtractPanelBase::OnDistance, this);
    m_plotAreaButton->Bind(wxEVT_BUTTON, &ExtractPanelBase::OnPlotArea, this);
    // The four tools share one handler, which can tell them apart by the event's object or id.
    for (wxToggleButton* tool : {m_boxButton, m_polygonButton, m_leaveOutBoxButton, m_leaveOutPolygonButton})
        tool->Bind(wxEVT_TOGGLEBUTTON, &ExtractPanelBase::OnRegionTool, this);
    m_lineRadio->Bind(wxEVT_RADIOBUTTON, &ExtractPanelBase::OnKind, this);
    m_markersRadio->Bind(wxEVT_RADIOBUTTON, &ExtractPanelBase::OnKind, this);
    for (wxRadioButton* radio : {m_everyPixelsRadio, m_realStepRadio, m_atPackageRadio})
        radio->Bind(wxEVT_RADIOBUTTON, &ExtractPanelBase::OnSampling, this);
    m_everyPixelsSpin->Bind(wxEVT_SPINCTRL, &ExtractPanelBase::OnEveryPixels, this);
    m_realStepText->Bind(wxEVT_TEXT_ENTER, &ExtractPanelBase::OnRealStep, this);
    // Sent at each change of the text, also by SetValue in code; ChangeValue sets the text without
    // it. Enter reaches the same handler through the line above, even when the text has not
    // changed.
    m_realStepText->Bind(wxEVT_TEXT, &ExtractPanelBase::OnRealStep, this);
    m_atPackageChoice->Bind(wxEVT_CHOICE, &ExtractPanelBase::OnAtPackage, this);
    m_smallestSpin->Bind(wxEVT_SPINCTRL, &ExtractPanelBase::OnMarkerSize, this);
    m_largestSpin->Bind(wxEVT_SPINCTRL, &ExtractPanelBase::OnMarkerSize, this);
    m_findButton->Bind(wxEVT_BUTTON, &ExtractPanelBase::OnFind, this);
    m_addButton->Bind(wxEVT_BUTTON, &ExtractPanelBase::OnAddToPackage, this);
    m_addModeChoice->Bind(wxEVT_CHOICE, &ExtractPanelBase::OnAddMode, this);
    m_closeButton->Bind(wxEVT_BUTTON, &ExtractPanelBase::OnClose, this);
}

// Nothing is released by hand: the controls are children of the panel and the sizer was handed to
// it, so wxWidgets deletes both.
ExtractPanelBase::~ExtractPanelBase() = default;
