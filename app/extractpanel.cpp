/*
 * Passes the user's input on to the extraction session or the canvas, and shows the result when
 * their notices come back. Handlers rarely touch other controls: a session, document or canvas
 * tool change leads to ShowState, which rewrites the controls from the current state. The wx
 * setters used there send no command events, so showing a state doesn't run the handlers again.
 * The sampling controls are the exception to the plain pass-through, since ApplySampling reads and
 * checks several of them together and may refuse.
 */
#include "app/extractpanel.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <wx/app.h>

#include "canvas/guipanel.h"

// The session, canvas and document are held by reference and must outlive the panel, whose
// destructor still calls them.
ExtractPanel::ExtractPanel(wxWindow* parent, ProjectContext& context, GUIPanel& canvas)
    : ExtractPanelBase(parent), m_session(context.Extraction()), m_canvas(canvas), m_doc(context.Doc())
{
    m_session.AddListener(this);
    m_doc.AddListener(this);
    // The canvas's tool notice, heard on the canvas before it goes up to the main window.
    m_canvas.Bind(EVT_CANVAS_TOOL, &ExtractPanel::OnCanvasTool, this);
    // Notices tell only of later changes, so the packages and state that exist already are shown
    // here once.
    ShowPackageChoice();
    ShowState();
}

ExtractPanel::~ExtractPanel()
{
    // Unbind finds the handler only with the same event, method and object as in Bind. Leaving any
    // of the three registrations in place would let a later notice call a destroyed panel.
    m_canvas.Unbind(EVT_CANVAS_TOOL, &ExtractPanel::OnCanvasTool, this);
    m_doc.RemoveListener(this);
    m_session.RemoveListener(this);
}

void ExtractPanel::OnExtractionChanged()
{
    ShowState();
}

void ExtractPanel::OnCanvasTool(wxCommandEvent& event)
{
    ShowState();
    // Without Skip the event would stop here and the main window would not hear of the tool.
    event.Skip();
}

void ExtractPanel::OnDocumentChanged(const DocumentChange& change)
{
    // The list is refilled before ShowState.
    if (change.what & (DocumentChange::PackageList | DocumentChange::Points))
        ShowPackageChoice();
    // A notice of History alone changes nothing shown here, but History together with another bit
    // still does.
    if (change.what & ~DocumentChange::History)
        ShowState();
}

// The choice is kept by position, not by name, and a position past the new end leaves nothing
// chosen. Restoring it sends no event, so the session's sampling is not set again.
void ExtractPanel::ShowPackageChoice()
{
    const int chosen = m_atPackageChoice->GetSelection();
    m_atPackageChoice->Clear();
    for (const DataPackage& package : m_doc.Packages()) m_atPackageChoice->Append(package.name);
    if (chosen != wxNOT_FOUND && chosen < static_cast<int>(m_atPackageChoice->GetCount()))
        m_atPackageChoice->SetSelection(chosen);
}

void ExtractPanel::ShowState()
{
    // The document's picture, not the session's turned copy, which is made only once asked for.
    const bool picture = m_doc.Picture().IsOk();
    const bool package = m_doc.Package(m_doc.SelectedPackage()) != nullptr;
    const bool colour = m_session.ColourSource() != ExtractionSession::Source::None;
    const ToolKind tool = m_canvas.ActiveTool();

    // The button follows the canvas, so it also pops up when the tool ends by other means than a
    // click on it.
    m_pickColourButton->SetValue(tool == ToolKind::PickColour);
    m_pickColourButton->Enable(picture);
    m_packageColourButton->Enable(picture && package);
    m_darkPixelsButton->Enable(picture);
    // With no colour chosen the swatch takes the panel's background and so blends in.
    m_colourSwatch->SetBackgroundColour(colour ? m_session.Colour() : GetBackgroundColour());
    m_colourSwatch->Refresh();
    // The slider holds whole numbers: a distance of 12.6 shows as 13, while the session keeps
    // 12.6.
    m_distanceSlider->SetValue(static_cast<int>(std::lround(m_session.Distance())));
    m_distanceSlider->Enable(colour);
    m_distanceLabel->Enable(colour);
    // Read back from the slider, so that the number in the label agrees with the slider's
    // position.
    m_distanceLabel->SetLabel(wxString::FromUTF8("Distance (\u0394E): ") << m_distanceSlider->GetValue());

    m_plotAreaButton->Enable(picture);
    m_boxButton->SetValue(tool == ToolKind::Box);
    m_polygonButton->SetValue(tool == ToolKind::Polygon);
    m_leaveOutBoxButton->SetValue(tool == ToolKind::LeaveOutBox);
    m_leaveOutPolygonButton->SetValue(tool == ToolKind::LeaveOutPolygon);
    for (wxToggleButton* button : {m_boxButton, m_polygonButton, m_leaveOutBoxButton, m_leaveOutPolygonButton})
        button->Enable(picture);

    const bool line = m_session.Kind() == extract::Request::Line;
    m_lineRadio->SetValue(line);
    m_markersRadio->SetValue(!line);
    const extract::Sampling& sampling = m_session.Sampling();
    m_everyPixelsRadio->SetValue(sampling.kind == extract::Sampling::EveryPixels);
    m_realStepRadio->SetValue(sampling.kind == extract::Sampling::RealStep);
    m_atPackageRadio->SetValue(sampling.kind == extract::Sampling::AtValues);
    // The step counts pixels only in this kind. A real step of 0.25 would be rounded to 0 here, so
    // the spin control keeps its last value instead. The real step text is never written, which
    // leaves half-typed numbers alone.
    if (sampling.kind == extract::Sampling::EveryPixels)
        m_everyPixelsSpin->SetValue(static_cast<int>(std::lround(sampling.step)));
    // Sampling applies to lines only. The casts give the list a single element type, as the
    // controls are of different classes.
    for (wxWindow* control : {static_cast<wxWindow*>(m_everyPixelsRadio), static_cast<wxWindow*>(m_realStepRadio),
                              static_cast<wxWindow*>(m_atPackageRadio)})
        control->Enable(line);
    // Each field is enabled only with its own radio button, and none of them for markers.
    m_everyPixelsSpin->Enable(line && sampling.kind == extract::Sampling::EveryPixels);
    m_realStepText->Enable(line && sampling.kind == extract::Sampling::RealStep);
    m_atPackageChoice->Enable(line && sampling.kind == extract::Sampling::AtValues);
    // The sizes the session holds, filled from the marker a colour pick clicked.
    m_smallestSpin->SetValue(static_cast<int>(std::lround(m_session.MarkerSizes().smallest)));
    m_largestSpin->SetValue(static_cast<int>(std::lround(m_session.MarkerSizes().largest)));
    for (wxWindow* control : {static_cast<wxWindow*>(m_smallestLabel), static_cast<wxWindow*>(m_smallestSpin),
                              static_cast<wxWindow*>(m_largestLabel), static_cast<wxWindow*>(m_largestSpin)})
        control->Enable(!line);

    m_findButton->Enable(picture && colour);
    // Adding needs a selected package as well as a result, whereas finding needs only a picture
    // and a colour.
    m_addButton->Enable(package && m_session.HasFound());
    m_addModeChoice->SetSelection(m_session.Replace() ? 0 : 1);
    m_addModeChoice->Enable(package);
    m_messageText->SetLabel(m_session.Message());
    // Wrap writes line breaks into the label, so the whole message is set afresh before it. The
    // floor of 100 pixels keeps a text that has hardly any width yet from being broken into
    // slivers.
    m_messageText->Wrap(std::max(100, m_messageText->GetSize().x));
}

void ExtractPanel::OnPickColour(wxCommandEvent& event)
{
    // The canvas's notice shows the tool in the buttons (OnCanvasTool), the session's the colour.
    if (event.IsChecked())
        m_canvas.SetTool(ToolKind::PickColour);
    else
        m_canvas.EndTool();
}

void ExtractPanel::OnPackageColour(wxCommandEvent&)
{
    m_session.UsePackageColour();
}

void ExtractPanel::OnDarkPixels(wxCommandEvent&)
{
    m_session.UseDarkPixels();
}

void ExtractPanel::OnDistance(wxCommandEvent&)
{
    m_session.SetDistance(m_distanceSlider->GetValue());
}

void ExtractPanel::OnPlotArea(wxCommandEvent&)
{
    // Only an extraction tool is ended; any other active tool stays.
    if (IsExtractionTool(m_canvas.ActiveTool()))
        m_canvas.EndTool();
    m_session.ClearRegion();
}

void ExtractPanel::OnRegionTool(wxCommandEvent& event)
{
    // A click on the pressed button releases it, which means no region tool at all.
    if (!event.IsChecked()) {
        m_canvas.EndTool();
        return;
    }
    // The four buttons share this handler, and the one not compared falls to the last case. The
    // buttons are exclusive only through the canvas's notice, after which ShowState releases the
    // others.
    const wxObject* button = event.GetEventObject();
    m_canvas.SetTool(button == m_boxButton           ? ToolKind::Box
                     : button == m_polygonButton     ? ToolKind::Polygon
                     : button == m_leaveOutBoxButton ? ToolKind::LeaveOutBox
                                                     : ToolKind::LeaveOutPolygon);
}

void ExtractPanel::OnKind(wxCommandEvent&)
{
    // The line radio alone decides, whichever of the two was clicked.
    m_session.SetKind(m_lineRadio->GetValue() ? extract::Request::Line : extract::Request::Markers);
}

bool ExtractPanel::ApplySampling()
{
    // The selection is tested first, so the session is never asked for package -1.
    if (m_atPackageRadio->GetValue())
        return m_atPackageChoice->GetSelection() != wxNOT_FOUND &&
               m_session.SampleAtPackage(m_atPackageChoice->GetSelection());
    extract::Sampling sampling;
    if (m_realStepRadio->GetValue()) {
        double step = 0;
        // Works on a copy, so spaces around the number are ignored but stay in the field.
        // ToCDouble expects a decimal point in any locale: " 0.5 " gives 0.5, while "0,5", an
        // empty field, "0" and "-1" are refused. Writing !(step > 0) also catches NaN, which a
        // test for step <= 0 would let through.
        if (!m_realStepText->GetValue().Trim().Trim(false).ToCDouble(&step) || !(step > 0) || !std::isfinite(step))
            return false;
        sampling.kind = extract::Sampling::RealStep;
        sampling.step = step;
    } else {
        sampling.kind = extract::Sampling::EveryPixels;
        sampling.step = m_everyPixelsSpin->GetValue();
    }
    m_session.SetSampling(sampling);
    return true;
}

void ExtractPanel::OnSampling(wxCommandEvent&)
{
    // At X of package starts with the first other package that has points.
    const bool atPackage = m_atPackageRadio->GetValue();
    // A default below 0 means that there is no package to offer; the choice then stays empty and
    // ApplySampling fails.
    if (atPackage && m_atPackageChoice->GetSelection() == wxNOT_FOUND && m_session.DefaultSamplingPackage() >= 0)
        m_atPackageChoice->SetSelection(m_session.DefaultSamplingPackage());
    if (!ApplySampling()) {
        // Puts the radio buttons back to the sampling the session still has. It also writes the
        // session's message, so the text below has to be set after it.
        ShowState();
        if (atPackage)
            m_messageText->SetLabel("No other package has points to take the X values of.");
    }
}

void ExtractPanel::OnEveryPixels(wxSpinEvent&)
{
    ApplySampling();
}

void ExtractPanel::OnRealStep(wxCommandEvent&)
{
    // Each character typed: a number that makes a step is taken, anything else waits.
    ApplySampling();
}

void ExtractPanel::OnAtPackage(wxCommandEvent&)
{
    // On failure the session keeps its former sampling and only the message tells of it.
    if (!ApplySampling())
        m_messageText->SetLabel("That package has no points to take the X values of.");
}

void ExtractPanel::OnMarkerSize(wxSpinEvent&)
{
    // Both sizes go to the session together, whichever control changed.
    extract::MarkerSizes sizes;
    sizes.smallest = m_smallestSpin->GetValue();
    sizes.largest = m_largestSpin->GetValue();
    m_session.SetMarkerSizes(sizes);
}

void ExtractPanel::OnFind(wxCommandEvent&)
{
    // The window goes on while the search runs; Find pressed again starts over.
    m_session.StartFind([](std::function<void()> task) {
        // CallAfter queues the task for the main thread's event loop, where controls may be
        // touched. When the application object is gone the task is dropped. The lambda captures
        // nothing, so it doesn't depend on the panel still existing.
        if (wxTheApp)
            wxTheApp->CallAfter(task);
    });
}

void ExtractPanel::OnAddToPackage(wxCommandEvent&)
{
    m_session.AddToPackage();
}

void ExtractPanel::OnAddMode(wxCommandEvent&)
{
    // Entry 0 means replacing, as in ShowState; a new order of the entries must be followed in
    // both places.
    m_session.SetReplace(m_addModeChoice->GetSelection() == 0);
}
