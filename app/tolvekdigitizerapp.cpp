/*
 * Starts the program and turns memory running out in a command into a message. wxApp::OnInit
 * parses the command line through OnInitCmdLine and OnCmdLineParsed, so m_startFile is set before
 * the window exists. The configuration is installed before the frame, which reads its recent
 * places from it, and the start file is opened once the frame is shown.
 */
#include "app/tolvekdigitizerapp.h"

#include <new>

#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/tolvekdigitizerframe.h"
#include "persist/staging.h"

bool TolvekDigitizerApp::OnInit()
{
    // The base class reads the command line (a wrong one ends the program with its usage).
    if (!wxApp::OnInit())
        return false;
    RemoveStagingLeftovers(wxStandardPaths::Get().GetTempDir());
    // The folder is made first: the configuration writes its file there but makes no folder.
    const wxFileName configFile(UserConfigFile());
    {
        wxLogNull quiet; // without a folder the settings are kept for this run only
        wxFileName::Mkdir(configFile.GetPath(), 0700, wxPATH_MKDIR_FULL);
    }
    // Set hands back the configuration it replaces, which is the caller's to delete; deleting null
    // does nothing.
    delete wxConfigBase::Set(new wxFileConfig("tolvek-digitizer", wxEmptyString, configFile.GetFullPath(),
                                              wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
    wxInitAllImageHandlers();
    TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
    frame->Show(true);
    OpenStartFile(frame);
    return true;
}

wxString UserConfigFile()
{
    wxString configHome;
    // A relative value such as conf is passed over, which gives
    // .config/tolvek-digitizer/tolvek-digitizer.conf under the home folder.
    if (!wxGetEnv("XDG_CONFIG_HOME", &configHome) || !wxIsAbsolutePath(configHome))
        configHome = wxGetHomeDir() + "/.config";
    return configHome + "/tolvek-digitizer/tolvek-digitizer.conf";
}

void TolvekDigitizerApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    parser.AddParam("a project (.tdp) or a picture file to open", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool TolvekDigitizerApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (!wxApp::OnCmdLineParsed(parser))
        return false;
    m_startFile = parser.GetParamCount() > 0 ? parser.GetParam(0) : wxString();
    return true;
}

void TolvekDigitizerApp::OpenStartFile(TolvekDigitizerFrame* frame) const
{
    if (!m_startFile.empty())
        frame->OpenFile(m_startFile);
}

bool ReportOutOfMemory()
{
    // Rethrowing the exception in flight lets its type be told here; with none being handled,
    // throw would end the program.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        wxMessageBox("There is not enough memory for this. The project stays as it was.", "Tolvek Digitizer",
                     wxOK | wxICON_ERROR);
        return true;
    } catch (...) {
        return false;
    }
}

bool TolvekDigitizerApp::OnExceptionInMainLoop()
{
    // Anything but bad_alloc goes on to the library's own handling.
    return ReportOutOfMemory() || wxApp::OnExceptionInMainLoop();
}
