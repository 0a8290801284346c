// Digitizing commands: Import Image, New Calibration, Add and Delete Package, Extract
// Automatically and Order Along Path (Export Data is in frame_export.cpp).
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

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
    m_extractPanel->Show();
    m_canvasPanel->Layout();
}

void TolvekDigitizerFrame::OnOrderAlongPath(wxCommandEvent&)
{
    GetDocument().OrderAlongPath(GetDocument().SelectedPackage());
}

void TolvekDigitizerFrame::OnCanvasExtractionTool(wxCommandEvent&)
{
    m_extractPanel->ShowState();
}
