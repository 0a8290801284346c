// Digitizing commands: Import Image, New Calibration, Add and Delete Package, Extract
// Automatically and Order Along Path (Export Data is in frame_export.cpp).
#include <algorithm>
#include <memory>

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>

#include "app/extractpanel.h"
#include "app/recentplaces.h"
#include "app/tolvekdigitizerframe.h"
#include "canvas/guipanel.h"
#include "app/savename.h"
#include "gui/dialogs.h"

void TolvekDigitizerFrame::OnImportImage(wxCommandEvent&)
{
    wxFileDialog dialog(this, "Open Image File", GetRecentPlaces().Folder(RecentPlaces::Pictures), wxEmptyString,
                        "Image Files|*.png;*.bmp;*.gif;*.jpeg;*.jpg;*.tif;*.tiff;*.webp;*.pdf", wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (ImportPictureFile(dialog.GetPath()) && GetDocument().Picture().IsOk()) {
        // A new picture: the calibration comes next.
        m_nextStep = NextStep::Calibrate;
        ShowNextStep();
    }
}

void TolvekDigitizerFrame::OnNewCalibration(wxCommandEvent&)
{
    // Released from code, which raises no event: the canvas's pick mode is the calibration's
    // business, and stays as it is when the guide is cancelled.
    m_pickModeButton->SetValue(false);
    m_canvas->NewCalibration();
    ShowNextStep();
}

void TolvekDigitizerFrame::OnAxisCalibration(wxCommandEvent&)
{
    m_pickModeButton->SetValue(false);
    m_canvas->NewAxisCalibration();
}

void TolvekDigitizerFrame::OnAxesGrid(wxCommandEvent& event)
{
    m_canvas->SetAxesGrid(event.IsChecked());
}

void TolvekDigitizerFrame::OnAddPackage(wxCommandEvent&)
{
    dlgNewGroup dialog(this, wxID_ANY, "Create New Data Package", wxDefaultPosition, wxSize(410, 107),
                       wxDEFAULT_DIALOG_STYLE);
    dialog.m_groupNameText->SetValue(GetDocument().ProposedPackageName());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Any name is taken as the user left it, empty or repeated. The list, the controls and the
    // grid follow the document's notice.
    m_canvas->AddPackage(dialog.m_groupNameText->GetValue());
}

void TolvekDigitizerFrame::OnDeletePackage(wxCommandEvent&)
{
    const int index = m_packageList->GetSelection();
    if (index == wxNOT_FOUND)
        return;
    if (wxMessageBox("Are you sure to delete " + m_packageList->GetString(index) + "?", "Tolvek Digitizer",
                     wxOK | wxCANCEL | wxICON_QUESTION) != wxOK)
        return;
    // No package is selected afterwards: the package controls show neutral values.
    m_canvas->DeletePackage(index);
}

void TolvekDigitizerFrame::OnExtractAutomatically(wxCommandEvent&)
{
    m_canvas->SetExtraction(m_extraction.get());
    m_extractPanel->ShowState();
    if (m_extractPanel->IsShown())
        return;
    // The window grows by the panel's width where the screen has room, so that the canvas
    // keeps its own.
    if (!IsMaximized() && !IsFullScreen()) {
        const wxRect screen = wxDisplay(this).GetClientArea();
        const wxRect now = GetRect();
        const int width = std::min(now.width + m_extractPanel->GetMinSize().x, screen.width);
        m_grownForPanel = std::max(0, width - now.width);
        if (m_grownForPanel > 0)
            SetSize(std::max(screen.x, std::min(now.x, screen.GetRight() + 1 - width)), now.y, width, now.height);
    }
    m_extractPanel->Show();
    m_canvasPanel->Layout();
}

void TolvekDigitizerFrame::OnCloseExtractPanel(wxCommandEvent&)
{
    m_canvas->SetExtractionTool(ExtractionTool::None);
    m_canvas->SetExtraction(nullptr);
    m_extractPanel->Hide();
    if (m_grownForPanel > 0 && !IsMaximized() && !IsFullScreen())
        SetSize(GetSize().x - m_grownForPanel, GetSize().y);
    m_grownForPanel = 0;
    m_canvasPanel->Layout();
}

void TolvekDigitizerFrame::OnOrderAlongPath(wxCommandEvent&)
{
    // Millions of points take a while: after half a second a progress window shows, whose Cancel
    // leaves the package as it was.
    std::unique_ptr<wxProgressDialog> progress;
    const wxStopWatch watch;
    GetDocument().OrderAlongPath(GetDocument().SelectedPackage(), [&](int done, int total) {
        if (!progress) {
            if (watch.Time() < 500)
                return true;
            progress.reset(new wxProgressDialog("Order Along Path",
                                                wxString::FromUTF8("Putting the points in order along their path\u2026"),
                                                total, this, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME));
        }
        return progress->Update(std::min(done, total));
    });
}

void TolvekDigitizerFrame::OnCanvasExtractionTool(wxCommandEvent&)
{
    m_extractPanel->ShowState();
}
