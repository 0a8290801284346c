#pragma once

#include <wx/app.h>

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
    // Opens it in frame as a file dropped there is opened; nothing without one.
    void OpenStartFile(TolvekDigitizerFrame* frame) const;

private:
    wxString m_startFile;
};

// The file that keeps the recent projects and the folders of the file dialogs:
// $XDG_CONFIG_HOME/tolvek-digitizer/tolvek-digitizer.conf, ~/.config/... when XDG_CONFIG_HOME is
// unset or not an absolute path (as the XDG base directory rules say).
wxString UserConfigFile();

// Called while an exception is being handled: when memory ran out, tells the user and returns
// true (the command ends, the program goes on); false for any other exception.
bool ReportOutOfMemory();
