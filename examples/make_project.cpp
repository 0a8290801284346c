// Makes the sample project examples/line-chart.tdp with the program's own main window and canvas,
// the way a user would: import the line chart, calibrate it on two grid corners, add a package,
// pick every marker of the curve in pick mode, save. With a third argument it also takes a
// picture of the main window at that moment (the README's screenshot).
//
//   tolvek-example-project <line-chart.png> <project.tdp> [<screenshot.png>]
//
// Needs an X display (examples/generate.sh and scripts/screenshot.sh start Xvfb when there is none).
#include "examples/driving.h"

namespace {

// The user's session on the line chart, up to the moment of saving.
void Digitize(TolvekDigitizerFrame& frame, const examples::Chart& chart, const wxString& picture)
{
    CalibrateAndAddPackage(frame, chart, picture, "Tea");
    GUIPanel& canvas = *frame.m_canvas;

    wxToggleButton* pick = wxDynamicCast(wxWindow::FindWindowByLabel("Pick Mode", &frame), wxToggleButton);
    if (!pick)
        Fail("the Pick Mode button is missing");
    pick->SetValue(true);
    wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, pick->GetId());
    toggle.SetEventObject(pick);
    toggle.SetInt(1);
    pick->ProcessWindowEvent(toggle);

    for (const wxRealPoint& value : chart.data) ClickAt(canvas, examples::ToPixel(chart, value));
    if (frame.GetDocument().Packages()[0].screenPoints.size() != chart.data.size())
        Fail("the picks did not all reach the package");
}

class ProjectApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }

    int OnRun() override
    {
        g_toolName = "tolvek-example-project";
        if (argc < 3 || argc > 4) {
            std::fprintf(stderr, "usage: tolvek-example-project <line-chart.png> <project.tdp> [<screenshot.png>]\n");
            return 2;
        }
        const examples::Chart chart = examples::AllCharts().front();
        const wxString picture = wxFileName(argv[1]).GetAbsolutePath();
        const wxString project = wxFileName(argv[2]).GetAbsolutePath();

        TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
        // Big enough to show the whole 800 x 600 chart beside the side panel at zoom 1.
        frame->SetSize(wxSize(1480, 900));
        frame->Show(true);
        Pump();

        Digitize(*frame, chart, picture);
        Pump();

        if (argc == 4 && !SaveScreenshot(*frame, wxFileName(argv[3]).GetAbsolutePath()))
            Fail("the screenshot was not taken");
        if (!frame->WriteProjectArchive(project) || !wxFileName::FileExists(project))
            Fail("the project was not written");

        frame->Destroy(); // straight away: closing would ask whether to save
        Pump();
        return 0;
    }
};

} // namespace

wxIMPLEMENT_APP(ProjectApp);
