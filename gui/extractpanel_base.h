// Builder-style base class of the Extract Automatically panel beside the canvas: it creates the
// controls and binds their events to virtual handlers whose bodies only skip. The logic lives in
// ExtractPanel (app/extractpanel.h). The panel is as wide as its controls and scrolls up and
// down where the window is not tall enough for them.
#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

class ExtractPanelBase : public wxScrolled<wxPanel>
{
public:
    explicit ExtractPanelBase(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~ExtractPanelBase() override;

    // Colour
    wxToggleButton* m_pickColourButton;
    wxButton* m_packageColourButton;
    wxButton* m_darkPixelsButton;
    wxPanel* m_colourSwatch;
    wxStaticText* m_distanceLabel;
    wxSlider* m_distanceSlider;
    // Region
    wxButton* m_plotAreaButton;
    wxToggleButton* m_boxButton;
    wxToggleButton* m_polygonButton;
    wxToggleButton* m_leaveOutBoxButton;
    wxToggleButton* m_leaveOutPolygonButton;
    // What to find
    wxRadioButton* m_lineRadio;
    wxRadioButton* m_markersRadio;
    wxRadioButton* m_everyPixelsRadio;
    wxSpinCtrl* m_everyPixelsSpin;
    wxRadioButton* m_realStepRadio;
    wxTextCtrl* m_realStepText;
    wxRadioButton* m_atPackageRadio;
    wxChoice* m_atPackageChoice;
    wxStaticText* m_smallestLabel;
    wxSpinCtrl* m_smallestSpin;
    wxStaticText* m_largestLabel;
    wxSpinCtrl* m_largestSpin;
    // Actions
    wxButton* m_findButton;
    wxButton* m_addButton;
    wxChoice* m_addModeChoice;
    wxButton* m_closeButton;
    wxStaticText* m_messageText;

protected:
    virtual void OnPickColour(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPackageColour(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDarkPixels(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDistance(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlotArea(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRegionTool(wxCommandEvent& event) { event.Skip(); }
    virtual void OnKind(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSampling(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEveryPixels(wxSpinEvent& event) { event.Skip(); }
    virtual void OnRealStep(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAtPackage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMarkerSize(wxSpinEvent& event) { event.Skip(); }
    virtual void OnFind(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAddToPackage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAddMode(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }
};
