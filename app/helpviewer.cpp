#include "app/helpviewer.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <vector>

namespace
{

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

}  // namespace

wxString FindHelpFile()
{
    // Kept in one place so that an installed program can also look beside its installed data.
    const wxString relative = "doc/tolvekdigitizer.chm";
    return wxFileName::FileExists(relative) ? relative : wxString();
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
