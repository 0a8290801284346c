// Project commands: New, Open, Save, Save As, and the archive they write.
#include "app/tolvekdigitizerframe.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/recentplaces.h"
#include "app/savename.h"
#include "canvas/guipanel.h"
#include "persist/project.h"

namespace {

const char* const ProjectWildcard = "Tolvek Digitizer Project (*.tdp)|*.tdp";

} // namespace

bool TolvekDigitizerFrame::MayDiscardProject()
{
    if (!GetDocument().IsModified())
        return true;
    const int answer = wxMessageBox("Do you want to save the current project?", "Tolvek Digitizer",
                                    wxYES_NO | wxCANCEL | wxICON_QUESTION);
    if (answer == wxCANCEL)
        return false;
    return answer == wxNO || SaveProject() == SaveOutcome::Saved;
}

void TolvekDigitizerFrame::OnNewProject(wxCommandEvent&)
{
    if (!MayDiscardProject())
        return;
    ResetProject();
    m_canvas->Refresh();
}

void TolvekDigitizerFrame::OnOpenProject(wxCommandEvent&)
{
    if (!MayDiscardProject())
        return;
    wxFileDialog dialog(this, "Open project file", m_recent->Folder(RecentPlaces::Projects), wxEmptyString,
                        ProjectWildcard, wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.SetName("filedlg"); // GTK's file dialog ignores the name given to its constructor
    if (dialog.ShowModal() != wxID_OK)
        return;
    OpenProjectFile(dialog.GetPath());
}

bool TolvekDigitizerFrame::OpenProjectFile(const wxString& path)
{
    ProjectFiles files;
    {
        wxBusyCursor busy; // a big scan takes a while to unpack, decode and turn
        const ProjectRead read = ReadProjectArchive(path, wxStandardPaths::Get().GetTempDir(), files);
        // A damaged or foreign archive has reported itself; without a staging folder there was
        // nothing to read from. Either way the current project and its path stay.
        if (read == ProjectRead::NoStagingFolder)
            wxMessageBox("Unable to open project.", "Tolvek Digitizer", wxOK | wxCENTRE);
        if (read != ProjectRead::Read)
            return false;
        m_pickModeButton->SetValue(false);
        m_canvas->Reset();
        GetDocument().Load(std::move(files.packages), files.settings, std::move(files.picture), wxString());
    }
    m_canvas->Refresh();
    m_projectPath = path;
    NoteRecentProject(path);
    return true;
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
        // Save As writes the archive itself. Nothing can change between that write and this
        // one, so the archive it wrote is the one this save would write again.
        return SaveProjectAs();
    }

    // The archive is written completely to a temporary file first, and only a complete one
    // replaces the project file, in one step: a save that fails at any point leaves the old
    // project file whole.
    wxString reason;
    bool saved = false;
    {
        wxBusyCursor busy; // a big scan takes a while to encode and pack
        saved = WriteProjectArchive(m_projectPath, &reason);
    }
    if (!saved) {
        if (!reason.empty())
            wxLogError("%s", reason);
        wxMessageBox("Unable to save project.", "Tolvek Digitizer", wxOK | wxCENTRE);
        return SaveOutcome::Failed;
    }
    GetDocument().MarkSaved();
    NoteRecentProject(m_projectPath);
    return SaveOutcome::Saved;
}

TolvekDigitizerFrame::SaveOutcome TolvekDigitizerFrame::SaveProjectAs()
{
    wxFileDialog dialog(this, "Save project file", m_recent->Folder(RecentPlaces::Projects), wxEmptyString,
                        ProjectWildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.SetName("filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return SaveOutcome::Cancelled;
    // A name typed without the extension gets it, so that Open Project lists the file.
    const wxString path = WithDefaultExtension(dialog.GetPath(), "tdp");
    if (!MayReplaceFile(path, dialog.GetPath()))
        return SaveOutcome::Cancelled;
    m_projectPath = path;
    return SaveProject();
}

bool TolvekDigitizerFrame::WriteProjectArchive(const wxString& path, wxString* reason)
{
    Document& doc = GetDocument();
    return ::WriteProjectArchive(path, wxStandardPaths::Get().GetTempDir(), doc.Packages(), doc.Settings(),
                                 doc.Picture(), reason);
}
