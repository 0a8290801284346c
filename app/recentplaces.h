// The projects opened or saved last, and the folder each kind of file was last taken from or
// written to: kept in the user's configuration (wxConfigBase::Get, which the program points at
// its file in the XDG configuration folder) as desktop programs keep them. Without a
// configuration they are kept for the run only.
#pragma once

#include <wx/filehistory.h>
#include <wx/string.h>

class wxMenu;

class RecentPlaces
{
public:
    // The kinds of file a file dialog is for, each with a folder of its own.
    enum Kind { Projects, Pictures, Data, Calibration, Kinds };

    // Reads what the configuration holds; the recent projects are listed in menu.
    explicit RecentPlaces(wxMenu* menu);
    ~RecentPlaces();
    RecentPlaces(const RecentPlaces&) = delete;
    RecentPlaces& operator=(const RecentPlaces&) = delete;

    // The last nine projects, the latest first.
    static constexpr int kProjects = 9;
    size_t ProjectCount() const { return m_history.GetCount(); }
    wxString Project(size_t index) const { return m_history.GetHistoryFile(index); }
    // path goes first in the list (once), and the list is written to the configuration.
    void AddProject(const wxString& path);
    void RemoveProject(const wxString& path);

    // The folder a file dialog for kind starts in: the one of the last file of that kind, or
    // empty (the dialog's own choice).
    wxString Folder(Kind kind) const { return m_folders[kind]; }
    // The folder of file becomes the one for kind.
    void RememberFolder(Kind kind, const wxString& file);

private:
    wxFileHistory m_history;
    wxMenu* m_menu;
    wxString m_folders[Kinds];

    void Save();
};
