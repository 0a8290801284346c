// What the example tools share: they drive the program's own main window the way a user
// does (menu commands, clicks on the canvas, cells typed into the grids, dialogs answered) and take
// pictures of it. A dialog that nobody expected, or one that did not come, ends the tool with a
// message instead of a dialog box that nobody closes.
#pragma once

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

// The tool's name, for its messages.
inline const char* g_toolName = "tolvek-example";

#define wxTEST_DIALOG_HOOK_CLASS ToolModalHook
#include <wx/testing.h>
class ToolModalHook : public wxTestingModalHook
{
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    void ReportFailure(const wxString& msg) override
    {
        std::fprintf(stderr, "%s: %s\n", g_toolName, static_cast<const char*>(msg.utf8_str()));
        std::exit(1);
    }
};

#include "app/tolvekdigitizerframe.h"
#include "canvas/guipanel.h"
#include "examples/charts.h"
#include "gui/dialogs.h"

// Answers the Add Package dialog as a user who types a name and presses OK.
template <> class wxExpectModal<dlgNewGroup> : public wxExpectModalBase<dlgNewGroup>
{
public:
    explicit wxExpectModal(const wxString& name) : m_name(name) { }

protected:
    int OnInvoked(dlgNewGroup* dlg) const override
    {
        dlg->m_groupNameText->SetValue(m_name);
        return wxID_OK;
    }

private:
    wxString m_name;
};

inline void Fail(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", g_toolName, what);
    std::exit(1);
}

// Lets the window handle what is queued and paint.
inline void Pump()
{
    for (int i = 0; i < 20; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
}

inline void RunMenuCommand(TolvekDigitizerFrame& frame, const wxString& menu, const wxString& item)
{
    const int id = frame.GetMenuBar()->FindMenuItem(menu, item);
    if (id == wxNOT_FOUND)
        Fail("a menu command is missing");
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

// Moves the mouse to an image position (pixels at zoom 1) and releases the left button there.
inline void ClickAt(GUIPanel& canvas, const wxRealPoint& imagePosition)
{
    const double zoom = canvas.GetZoom();
    const wxPoint window =
        canvas.CalcScrolledPosition(wxPoint(wxRound(imagePosition.x * zoom), wxRound(imagePosition.y * zoom)));
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(window);
        event.SetEventObject(&canvas);
        canvas.GetEventHandler()->ProcessEvent(event);
    }
}

// Types the real coordinates of calibration point row into the calibration grid, as a user does.
inline void SetCalibrationCells(TolvekDigitizerFrame& frame, int row, const wxRealPoint& real)
{
    // The side panel holds two grids: the data grid and the calibration grid.
    wxGrid* grid = nullptr;
    for (wxWindow* child : frame.m_dataGrid->GetParent()->GetChildren())
        if (child != frame.m_dataGrid && wxDynamicCast(child, wxGrid))
            grid = static_cast<wxGrid*>(child);
    if (!grid)
        Fail("the calibration grid is missing");
    const struct {
        int col;
        double value;
    } cells[] = {{2, real.x}, {3, real.y}};
    for (const auto& cell : cells) {
        grid->SetCellValue(row, cell.col, wxString::Format("%g", cell.value));
        wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, cell.col);
        grid->ProcessWindowEvent(event);
    }
}

// The start of a user's session on a chart: import the picture, calibrate on two opposite
// corners of the plot area (New Calibration, two picks, the corners' real values typed into the
// calibration grid), add a package with colours that stand out from the chart's own.
inline void CalibrateAndAddPackage(TolvekDigitizerFrame& frame, const examples::Chart& chart, const wxString& picture,
                                   const wxString& name)
{
    GUIPanel& canvas = *frame.m_canvas;
    frame.GetContext().LoadPicture(picture);
    if (!frame.GetDocument().Picture().IsOk())
        Fail("the chart picture did not load");

    const wxRealPoint low(chart.x.min, chart.y.min), high(chart.x.max, chart.y.max);
    wxTEST_DIALOG(RunMenuCommand(frame, "Digitizer", "New Calibration"),
                  wxExpectDismissableModal<dlgCalibration>(wxID_OK));
    wxTEST_DIALOG((ClickAt(canvas, examples::ToPixel(chart, low)), ClickAt(canvas, examples::ToPixel(chart, high))),
                  wxExpectModal<wxMessageDialog>(wxOK));
    if (frame.GetDocument().IsCalibrating() || frame.GetDocument().Settings().calibScreen.size() != 2)
        Fail("the calibration picks were not taken");
    SetCalibrationCells(frame, 0, low);
    SetCalibrationCells(frame, 1, high);

    wxTEST_DIALOG(RunMenuCommand(frame, "Digitizer", "Add Package"), wxExpectModal<dlgNewGroup>(name));
    if (frame.GetDocument().Packages().size() != 1)
        Fail("Add Package made no package");
    // Colours that stand out from the chart's own blue line (new packages get random ones).
    frame.GetDocument().SetGroupColour(0, wxColour(240, 120, 0));
    frame.GetDocument().SetMarkerColour(0, wxColour(0, 150, 60));
    frame.ShowPackageSettings(0);
}

// A picture of the main window as it is on the screen now.
inline bool SaveScreenshot(wxWindow& window, const wxString& path)
{
    window.Raise();
    window.Refresh();
    window.Update();
    Pump();
    const wxRect rect = window.GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        if (!memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y))
            return false;
    }
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
}
