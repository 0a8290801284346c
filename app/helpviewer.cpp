#include "app/helpviewer.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <vector>

namespace {

ProcessStarter g_starter = StartDetachedProcess;

// Whether program names an executable file, directly or through the PATH.
bool CanRun(const wxString& program)
{
    if (wxFileName(program).HasVolume() || program.Contains(wxFileName::GetPathSeparator()))
        return wxFileName::IsFileExecutable(program);
    wxPathList path;
    path.AddEnvList("PATH");
    const wxString found = path.FindAbsoluteValidPath(program);
    return !found.empty() && wxFileName::IsFileExecutable(found);
}

} // namespace

// Path from the installed executable's folder to the installed data folder, set by the build from
// its install layout (cmake/Install.cmake); e.g. "../share/tolvek-digitizer".
#ifndef TOLVEK_DATADIR_FROM_BINDIR
#define TOLVEK_DATADIR_FROM_BINDIR "../share/tolvek-digitizer"
#endif

wxString FindHelpFile()
{
    return FindHelpFile(wxStandardPaths::Get().GetExecutablePath());
}

wxString FindHelpFile(const wxString& executablePath)
{
    const wxString relative = "doc/tolvekdigitizer.chm";
    if (wxFileName::FileExists(relative))
        return relative;
    // Absolute, because the viewer does not share the program's idea of where it was started from.
    wxFileName installed(wxFileName(executablePath).GetPath() + "/" TOLVEK_DATADIR_FROM_BINDIR
                                                                "/doc/tolvekdigitizer.chm");
    installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return installed.FileExists() ? installed.GetFullPath() : wxString();
}

wxArrayString HelpViewerCommand(const wxString& helpFile)
{
    wxArrayString argv;
#ifdef __WXMSW__
    argv.Add("hh.exe");
#else
    argv.Add("xchm");
#endif
    argv.Add(helpFile);
    return argv;
}

long StartDetachedProcess(const wxArrayString& argv)
{
    // wxExecute reports an exec failure only inside the child, after it has returned a process id,
    // so a program that is not there is caught before it is started.
    if (argv.empty() || !CanRun(argv[0]))
        return 0;
    std::vector<wxString> args(argv.begin(), argv.end());
    std::vector<const wchar_t*> raw;
    for (const wxString& a : args) raw.push_back(a.wc_str());
    raw.push_back(nullptr);
    return wxExecute(raw.data(), wxEXEC_ASYNC);
}

ProcessStarter SetProcessStarter(ProcessStarter starter)
{
    const ProcessStarter previous = g_starter;
    g_starter = starter;
    return previous;
}

bool StartHelpViewer(const wxString& helpFile)
{
    return g_starter(HelpViewerCommand(helpFile)) != 0;
}
