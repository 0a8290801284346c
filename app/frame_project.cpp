// Project commands: New, Open, Save, Save As, and the archive they write.
#include "app/tolvekdigitizerframe.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "canvas/guipanel.h"
#include "persist/zip.h"
#include "persist/replacefile.h"
#include "persist/staging.h"

namespace {

const char* const ProjectWildcard = "Tolvek Digitizer Project (*.tdp)|*.tdp";

} // namespace

void TolvekDigitizerFrame::OnNewProject(wxCommandEvent&)
{
    ResetProject();
    m_canvas->Refresh();
}

void TolvekDigitizerFrame::OnOpenProject(wxCommandEvent&)
{
    wxFileDialog dialog(this, "Open project file", wxEmptyString, wxEmptyString, ProjectWildcard, wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.SetName("filedlg"); // GTK's file dialog ignores the name given to its constructor
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = dialog.GetPath();

    // Without a staging folder there is nothing to read from; the current project stays.
    const wxString folder = CreateReadStagingFolder(wxStandardPaths::Get().GetTempDir());
    if (folder.empty()) {
        wxMessageBox("Unable to open project.", "Tolvek Digitizer", wxOK | wxCENTRE);
        return;
    }

    // A damaged or foreign archive has reported itself; the project is built from whatever it
    // gave. The calibration comes first: its angle turns the picture and its points convert the
    // packages' positions.
    wxBusyCursor busy; // a big scan takes a while to unpack, decode and turn
    ExtractZipFiles(path, folder);
    ResetProject();
    m_canvas->ReadCalibrationFile(folder + "/calib.txt");
    if (wxFileExists(folder + "/image.png"))
        m_canvas->LoadImage(folder + "/image.png");
    if (wxFileExists(folder + "/data.txt"))
        m_canvas->ReadDataFile(folder + "/data.txt");
    m_canvas->Refresh();
    m_projectPath = path;
}

void TolvekDigitizerFrame::OnSaveProject(wxCommandEvent&)
{
    SaveProject();
}

void TolvekDigitizerFrame::OnSaveProjectAs(wxCommandEvent&)
{
    SaveProjectAs();
}

TolvekDigitizerFrame::SaveOutcome TolvekDigitizerFrame::SaveProject()
{
    if (m_projectPath.empty()) {
        // Save As writes the archive itself; a first save then writes it once more below.
        const SaveOutcome chosen = SaveProjectAs();
        if (chosen != SaveOutcome::Saved)
            return chosen;
    }

    // The archive is written completely to a temporary file first, and only a complete one
    // replaces the project file, in one step: a save that fails at any point leaves the old
    // project file whole.
    const wxString temporary = wxFileName::CreateTempFileName("tdp");
    bool saved = false;
    {
        wxBusyCursor busy; // a big scan takes a while to encode and pack
        saved = !temporary.empty() && WriteProjectArchive(temporary) && ReplaceFileWithCopy(temporary, m_projectPath);
    }
    if (!saved) {
        if (!temporary.empty())
            wxRemoveFile(temporary);
        wxMessageBox("Unable to save project.", "Tolvek Digitizer", wxOK | wxCENTRE);
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

TolvekDigitizerFrame::SaveOutcome TolvekDigitizerFrame::SaveProjectAs()
{
    wxFileDialog dialog(this, "Save project file", wxEmptyString, wxEmptyString, ProjectWildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.SetName("filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return SaveOutcome::Cancelled;
    m_projectPath = dialog.GetPath();
    return SaveProject();
}

bool TolvekDigitizerFrame::WriteProjectArchive(const wxString& path)
{
    const wxString folder = CreateWriteStagingFolder(wxStandardPaths::Get().GetTempDir());
    if (folder.empty())
        return false;

    // Each step runs only when the one before succeeded: an archive missing a file must never
    // be taken for the project. SaveImage writes nothing, successfully, when there is no picture.
    const bool written = m_canvas->WriteDataFile(folder + "/data.txt", true) &&
                         m_canvas->WriteCalibrationFile(folder + "/calib.txt") &&
                         m_canvas->SaveImage(folder + "/image.png") && ZipFolder(path, folder);

    wxFileName::Rmdir(folder, wxPATH_RMDIR_FULL | wxPATH_RMDIR_RECURSIVE);
    return written;
}
