#pragma once

#include <vector>

#include <wx/app.h>
#include <wx/strconv.h>

class wxCmdLineParser;
class TolvekDigitizerFrame;

class TolvekDigitizerApp : public wxApp
{
public:
    // Removes what earlier runs that were killed left in the temporary folder, reads the command
    // line, points the configuration at UserConfigFile(), registers the image
    // handlers, then builds and shows the main window and opens the file named on the command
    // line, if any.
    bool OnInit() override;
    // Memory that ran out in a command ends the command with a message, never the program: the
    // project is kept as it was.
    bool OnExceptionInMainLoop() override;

    // The command line: tolvek-digitizer [FILE], FILE a project (.tdp) or a picture file.
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // The file named on the command line, or empty.
    const wxString& StartFile() const { return m_startFile; }
    // Opens it in frame as a file dropped there is opened; nothing without one. A name that could
    // not be read is reported instead.
    void OpenStartFile(TolvekDigitizerFrame* frame) const;

private:
    wxString m_startFile;
    // Why the file named on the command line cannot be opened, when its name cannot be read.
    wxString m_startRefusal;
};

// main's arguments for the library's command line, every byte kept: UTF-8, with each byte that is
// not UTF-8 as a private character (the library's own reading takes the arguments in the locale's
// encoding and silently drops one that is not in it).
std::vector<wxString> CommandLineArguments(int argc, char** argv);

// An argument of that command line as the name of the file its bytes name, in the library's file
// name encoding conv, which is known only once the library has started. When conv cannot read the
// bytes: empty, with *refusal the message that says so, the bytes shown escaped.
wxString StartFileName(const wxString& argument, wxString* refusal, const wxMBConv& conv = wxConvFile);

// The file that keeps the recent projects and the folders of the file dialogs:
// $XDG_CONFIG_HOME/tolvek-digitizer/tolvek-digitizer.conf, ~/.config/... when XDG_CONFIG_HOME is
// unset or not an absolute path (as the XDG base directory rules say).
wxString UserConfigFile();

// Points the configuration at UserConfigFile(), making its folder. A file there too large to be
// the program's (SetAsideOversizedConfig) is moved aside first, with a warning logged, so that
// the window appears at once with fresh settings.
void UseUserConfig();

// Called while an exception is being handled: when memory ran out, tells the user and returns
// true (the command ends, the program goes on); false for any other exception.
bool ReportOutOfMemory();
