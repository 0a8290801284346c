#include "app/recentplaces.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>

namespace {

const char* const kFolderKeys[RecentPlaces::Kinds] = {"Projects", "Pictures", "Data", "Calibration"};

} // namespace

RecentPlaces::RecentPlaces(wxMenu* menu) : m_history(kProjects, wxID_FILE1), m_menu(menu)
{
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        const wxString old = config->GetPath();
        config->SetPath("/RecentProjects");
        m_history.Load(*config);
        config->SetPath("/Folders");
        for (int kind = 0; kind < Kinds; ++kind) m_folders[kind] = config->Read(kFolderKeys[kind], wxString());
        config->SetPath(old);
    }
    // The menu lists the files only after they were read, so that it is filled once.
    if (m_menu) {
        m_history.UseMenu(m_menu);
        m_history.AddFilesToMenu();
    }
}

RecentPlaces::~RecentPlaces()
{
    if (m_menu)
        m_history.RemoveMenu(m_menu);
}

void RecentPlaces::AddProject(const wxString& path)
{
    m_history.AddFileToHistory(wxFileName(path).GetAbsolutePath());
    RememberFolder(Projects, path);
}

void RecentPlaces::RemoveProject(const wxString& path)
{
    for (size_t i = 0; i < m_history.GetCount(); ++i)
        if (m_history.GetHistoryFile(i) == path) {
            m_history.RemoveFileFromHistory(i);
            break;
        }
    Save();
}

void RecentPlaces::RememberFolder(Kind kind, const wxString& file)
{
    m_folders[kind] = wxFileName(file).GetAbsolutePath().BeforeLast('/');
    if (m_folders[kind].empty())
        m_folders[kind] = "/";
    Save();
}

void RecentPlaces::Save()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    const wxString old = config->GetPath();
    config->DeleteGroup("/RecentProjects");
    config->SetPath("/RecentProjects");
    m_history.Save(*config);
    config->SetPath("/Folders");
    for (int kind = 0; kind < Kinds; ++kind)
        if (!m_folders[kind].empty())
            config->Write(kFolderKeys[kind], m_folders[kind]);
    config->SetPath(old);
    // A configuration that cannot be written (a read-only home) keeps the places for this run;
    // telling the user at every file opened would help nobody.
    wxLogNull quiet;
    config->Flush();
}
