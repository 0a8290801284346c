// Finding the help file and handing it to the platform's help viewer.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// The help file that How To opens: "doc/tolvekdigitizer.chm" relative to the working directory,
// when it is a file (a folder of that name does not count); otherwise, for an installed program,
// the help beside its installed data (<prefix>/share/tolvek-digitizer/doc/tolvekdigitizer.chm, as
// an absolute path); empty when there is neither.
wxString FindHelpFile();

// The same lookup for a program whose executable is executablePath; the installed data is found
// relative to the executable's folder, so any install prefix works.
wxString FindHelpFile(const wxString& executablePath);

// The viewer's command line for helpFile, one argument per element: "hh.exe" on Windows, the
// CHM viewer xchm elsewhere. No shell ever sees it, so no file name can change the command.
wxArrayString HelpViewerCommand(const wxString& helpFile);

// Starts argv as a separate process without waiting for it; the process id, or 0 when the
// program cannot be found on the PATH or cannot be started.
long StartDetachedProcess(const wxArrayString& argv);

// What starts the viewer's process. Tests put a recorder in place of StartDetachedProcess;
// returns the one it replaces.
using ProcessStarter = long (*)(const wxArrayString& argv);
ProcessStarter SetProcessStarter(ProcessStarter starter);

// Starts the viewer on helpFile through the current starter; false when it could not be started.
bool StartHelpViewer(const wxString& helpFile);
