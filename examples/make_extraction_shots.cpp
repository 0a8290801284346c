// Takes the user guide's pictures of automatic extraction with the program's own main window, the
// way a user works: import the line chart, calibrate it on two grid corners, add a package, open
// Digitizer > Extract Automatically, pick the curve's colour from the picture, Find (the first
// picture: the matching pixels tinted and the points found), Add to Package (the second: the
// points in the package and its data table).
//
//   tolvek-extraction-shots <line-chart.png> <before.png> <after.png>
//
// Needs an X display (doc/screenshots.sh starts Xvfb when there is none).
#include <wx/button.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>

#include "examples/driving.h"

namespace {

// The main window as it is on the screen now, read back from the X server (the library's screen
// context keeps what it read the first time).
bool ScreenPicture(wxWindow& window, const wxString& path)
{
    window.Raise();
    window.Refresh();
    window.Update();
    for (int i = 0; i < 5; ++i) Pump();
    const wxRect r = window.GetScreenRect();
    const wxString command =
        wxString::Format("import -window root -crop %dx%d+%d+%d +repage \"%s\"", r.width, r.height, r.x, r.y, path);
    return wxExecute(command, wxEXEC_SYNC) == 0 && wxFileName::FileExists(path);
}

wxWindow* Control(wxWindow& frame, const wxString& label)
{
    wxWindow* control = wxWindow::FindWindowByLabel(label, &frame);
    if (!control)
        Fail("a control of the extraction panel is missing");
    return control;
}

// Presses the button (or toggles the toggle button) with the label, as a click does.
void Press(wxWindow& frame, const wxString& label)
{
    wxWindow* control = Control(frame, label);
    if (wxToggleButton* toggle = wxDynamicCast(control, wxToggleButton)) {
        toggle->SetValue(!toggle->GetValue());
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, toggle->GetId());
        event.SetEventObject(toggle);
        event.SetInt(toggle->GetValue());
        toggle->ProcessWindowEvent(event);
        return;
    }
    wxCommandEvent event(wxEVT_BUTTON, control->GetId());
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
}

class ShotsApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }

    int OnRun() override
    {
        g_toolName = "tolvek-extraction-shots";
        if (argc != 4) {
            std::fprintf(stderr, "usage: tolvek-extraction-shots <line-chart.png> <before.png> <after.png>\n");
            return 2;
        }
        const examples::Chart chart = examples::AllCharts().front();

        TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
        // Wide enough for the whole 800 x 600 chart between the side panel and the extraction panel.
        frame->SetSize(wxSize(1760, 900));
        frame->Show(true);
        Pump();

        CalibrateAndAddPackage(*frame, chart, wxFileName(argv[1]).GetAbsolutePath(), "Tea");
        GUIPanel& canvas = *frame->m_canvas;
        RunMenuCommand(*frame, "Digitizer", wxString::FromUTF8("Extract Automatically\u2026"));
        Pump();

        // The colour of the line half-way between its second and third markers.
        const wxRealPoint a = examples::ToPixel(chart, chart.data[1]), b = examples::ToPixel(chart, chart.data[2]);
        Press(*frame, "Pick from Picture");
        ClickAt(canvas, wxRealPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
        Pump();
        // A point every 10 pixels, so that the tint shows between the crosses.
        wxSpinCtrl* every = wxDynamicCast(Control(*frame, "Every N pixels")->GetNextSibling(), wxSpinCtrl);
        if (!every)
            Fail("the Every N pixels field is missing");
        every->SetValue(10);
        wxSpinEvent spin(wxEVT_SPINCTRL, every->GetId());
        spin.SetEventObject(every);
        spin.SetPosition(10);
        every->ProcessWindowEvent(spin);
        Press(*frame, "Find");
        Pump();
        const ExtractionSession* session = canvas.GetExtraction();
        if (!session || !session->HasFound())
            Fail("Find found nothing on the line chart");
        if (!ScreenPicture(*frame, wxFileName(argv[2]).GetAbsolutePath()))
            Fail("the first picture was not taken");

        Press(*frame, "Add to Package");
        Pump();
        if (frame->GetDocument().Packages()[0].screenPoints.empty())
            Fail("Add to Package added nothing");
        if (!ScreenPicture(*frame, wxFileName(argv[3]).GetAbsolutePath()))
            Fail("the second picture was not taken");

        frame->Destroy(); // straight away: closing would ask whether to save
        Pump();
        return 0;
    }
};

} // namespace

wxIMPLEMENT_APP(ShotsApp);
