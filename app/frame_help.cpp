// Help menu: How To and About.
#include <wx/msgdlg.h>

#include "app/helpviewer.h"
#include "app/tolvekdigitizerframe.h"
#include "gui/dialogs.h"
#include "gui/maker.h"

void TolvekDigitizerFrame::OnHowTo(wxCommandEvent&)
{
    const wxString helpFile = FindHelpFile();
    // An empty path means that neither the working directory nor the installed data folder holds
    // the file.
    if (helpFile.empty()) {
        wxMessageBox(wxString("Help file not found. Please download file tolvekdigitizer.chm from ") +
                         maker::kWebAddress + " and save it in doc folder.",
                     "Tolvek Digitizer", wxOK | wxCENTRE);
        return;
    }
    // The viewer runs on its own, so failure here means only that it did not start. The joined
    // command is for reading; the process gets its arguments separately.
    if (!StartHelpViewer(helpFile))
        wxMessageBox("The help viewer could not be started: " + wxJoin(HelpViewerCommand(helpFile), ' '),
                     "Tolvek Digitizer", wxOK | wxICON_ERROR | wxCENTRE);
}

void TolvekDigitizerFrame::OnAbout(wxCommandEvent&)
{
    dlgAbout dialog(this, wxID_ANY, "About Me...", wxDefaultPosition, wxSize(578, 306), wxCAPTION | wxCLOSE_BOX);
    dialog.ShowModal();
}
