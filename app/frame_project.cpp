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
#include "persist/staging.h"

namespace {

const char* const ProjectWildcard = "Tolvek Digitizer Project (*.tdp)|*.tdp";

// What the user lost of a project whose entries could not be read, in the user's words: "its
// picture and its packages and points".
wxString RefusedWords(const std::vector<wxString>& entries)
{
    wxArrayString words;
    for (const wxString& entry : entries) {
        if (entry == "data.txt")
            words.push_back("its packages and points");
        else if (entry == "calib.txt")
            words.push_back("its calibration and view settings");
        else if (entry == "image.png")
            words.push_back("its picture");
        else
            words.push_back("its axis scales and axis calibration");
    }
    wxString text;
    for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}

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
    FileStamp stamp;
    {
        wxBusyCursor busy; // a big scan takes a while to unpack, decode and turn
        // Taken before the archive is read, so that a save from elsewhere while it is read is
        // noticed at the next save here.
        stamp = StampFile(path);
        const wxString tempDir = wxStandardPaths::Get().GetTempDir();
        ProjectRead read;
        {
            // What the readers of the entries report names the project, not the folder it is
            // unpacked into.
            StagingPathsLog named(tempDir, path);
            read = ReadProjectArchive(path, tempDir, files);
        }
        // A damaged or foreign archive has reported itself; without a staging folder there was
        // nothing to read from. Either way the current project and its path stay.
        if (read == ProjectRead::NoStagingFolder)
            wxMessageBox("Unable to open project.", "Tolvek Digitizer", wxOK | wxCENTRE);
        if (read != ProjectRead::Read)
            return false;
        m_canvas->ResetView();
        GetDocument().Reset();
        // The reader keeps to the document's bounds, so a refusal here is only a safeguard.
        if (!GetDocument().Load(std::move(files.packages), files.settings, std::move(files.picture), wxString()))
            files.refused.push_back("data.txt");
    }
    m_canvas->Refresh();
    m_context->projectPath = path;
    m_context->projectStamp = stamp;
    // Not the project the file holds: a save over it would lose what could not be read.
    m_context->refusedPath = path;
    m_context->refusedEntries = files.refused;
    if (!m_context->refusedEntries.empty())
        wxLogWarning("The project \"%s\" was opened without %s, which could not be read; the project file still "
                     "holds them. Saving asks before replacing it.",
                     wxFileName(path).GetFullName(), RefusedWords(m_context->refusedEntries));
    NoteRecentProject(path);
    return true;
}

TolvekDigitizerFrame::ReplaceAnswer TolvekDigitizerFrame::MayReplaceProjectFile()
{
    const wxString name = wxFileName(m_context->projectPath).GetFullName();
    wxString message;
    if (m_context->refusedPath == m_context->projectPath && !m_context->refusedEntries.empty())
        message = wxString::Format("The project file \"%s\" was opened without %s, which could not be read. "
                                   "Replacing the file with the project as it is now loses them.",
                                   name, RefusedWords(m_context->refusedEntries));
    if (m_context->projectStamp.path == m_context->projectPath && FileChangedSince(m_context->projectStamp)) {
        if (!message.empty())
            message += "\n\n";
        message += wxString::Format("The project file \"%s\" was changed on disk, by another window or program, "
                                    "since it was opened or saved here. Replacing it loses those changes.",
                                    name);
    }
    if (message.empty())
        return ReplaceAnswer::Replace;
    wxMessageDialog dialog(this, message + "\n\nReplace the file, or save the project as another file?",
                           "Tolvek Digitizer", wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
    dialog.SetYesNoCancelLabels("&Replace", "Save &As...", "Cancel");
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return ReplaceAnswer::Replace;
    case wxID_NO:
        return ReplaceAnswer::SaveAs;
    default:
        return ReplaceAnswer::Keep;
    }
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
    if (m_context->projectPath.empty()) {
        // Save As writes the archive itself. Nothing can change between that write and this
        // one, so the archive it wrote is the one this save would write again.
        return SaveProjectAs();
    }
    switch (MayReplaceProjectFile()) {
    case ReplaceAnswer::Replace:
        break;
    case ReplaceAnswer::SaveAs:
        return SaveProjectAs();
    case ReplaceAnswer::Keep:
        return SaveOutcome::NotReplaced;
    }

    // The archive is written completely to a temporary file first, and only a complete one
    // replaces the project file, in one step: a save that fails at any point leaves the old
    // project file whole.
    wxString reason;
    bool saved = false;
    {
        wxBusyCursor busy; // a big scan takes a while to encode and pack
        saved = WriteProjectArchive(m_context->projectPath, &reason);
    }
    if (!saved) {
        if (!reason.empty())
            wxLogError("%s", reason);
        wxMessageBox("Unable to save project.", "Tolvek Digitizer", wxOK | wxCENTRE);
        return SaveOutcome::Failed;
    }
    GetDocument().MarkSaved();
    // The file is now the project as it is here.
    m_context->projectStamp = StampFile(m_context->projectPath);
    if (m_context->refusedPath == m_context->projectPath)
        m_context->refusedEntries.clear();
    NoteRecentProject(m_context->projectPath);
    return SaveOutcome::Saved;
}

TolvekDigitizerFrame::SaveOutcome TolvekDigitizerFrame::SaveProjectAs()
{
    wxFileDialog dialog(this, "Save project file", m_recent->Folder(RecentPlaces::Projects), wxEmptyString,
                        ProjectWildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    dialog.SetName("filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return SaveOutcome::Cancelled;
    // A name typed without the extension gets it, so that Open Project lists the file.
    const wxString path = WithDefaultExtension(dialog.GetPath(), "tdp");
    if (!MayReplaceFile(path, dialog.GetPath()))
        return SaveOutcome::Cancelled;
    m_context->projectPath = path;
    return SaveProject();
}

bool TolvekDigitizerFrame::WriteProjectArchive(const wxString& path, wxString* reason)
{
    Document& doc = GetDocument();
    const wxString tempDir = wxStandardPaths::Get().GetTempDir();
    // What the writers of the entries report names the project, not the folder it is packed in.
    StagingPathsLog named(tempDir, path);
    const bool written = ::WriteProjectArchive(path, tempDir, doc.Packages(), doc.Settings(), doc.Picture(), reason);
    if (reason)
        *reason = NameStagingPaths(*reason, tempDir, path);
    return written;
}
