/*
 * Starts the program and handles its command line, its configuration and exceptions that reach the
 * main loop. The base OnInit parses the arguments through OnInitCmdLine and OnCmdLineParsed, which
 * leave either a file name or a refusal for OpenStartFile to act on once the window is shown.
 * Arguments pass through one converter in both directions, so that StartFileName gets back the
 * bytes main was given.
 */
#include "app/tolvekdigitizerapp.h"

#include <new>
#include <string>

#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/tolvekdigitizerframe.h"
#include "persist/inputfile.h"
#include "persist/staging.h"
#include "persist/userconfig.h"

bool TolvekDigitizerApp::OnInit()
{
    // The base class reads the command line (a wrong one ends the program with its usage).
    if (!wxApp::OnInit())
        return false;
    RemoveStagingLeftovers(wxStandardPaths::Get().GetTempDir());
    UseUserConfig();
    // The handlers must be registered before OpenStartFile, which may have a picture to load.
    wxInitAllImageHandlers();
    TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
    frame->Show(true);
    OpenStartFile(frame);
    return true;
}

void UseUserConfig()
{
    // The folder is made first: the configuration writes its file there but makes no folder.
    const wxFileName configFile(UserConfigFile());
    {
        wxLogNull quiet; // without a folder the settings are kept for this run only
        wxFileName::Mkdir(configFile.GetPath(), 0700, wxPATH_MKDIR_FULL);
    }
    bool usable = true;
    // Must come before the wxFileConfig below, which reads the whole file when it is constructed.
    const wxString warning = SetAsideOversizedConfig(configFile.GetFullPath(), &usable);
    if (!warning.empty())
        wxLogWarning("%s", warning);
    if (!usable) {
        wxStringInputStream empty(wxEmptyString);
        // A configuration read from a stream has no file behind it, so changes last for this run
        // only. Set returns the previous configuration, which is the caller's to delete; null is
        // fine.
        delete wxConfigBase::Set(new wxFileConfig(empty));
        return;
    }
    delete wxConfigBase::Set(new wxFileConfig("tolvek-digitizer", wxEmptyString, configFile.GetFullPath(),
                                              wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
}

wxString UserConfigFile()
{
    wxString configHome;
    // A relative value such as "conf" is ignored, and so is an empty one.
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
    m_startRefusal.clear();
    // Parsing happens after the library has started, so wxConvFile is ready for StartFileName.
    m_startFile = parser.GetParamCount() > 0 ? StartFileName(parser.GetParam(0), &m_startRefusal) : wxString();
    return true;
}

void TolvekDigitizerApp::OpenStartFile(TolvekDigitizerFrame* frame) const
{
    if (!m_startRefusal.empty())
        wxLogError("%s", m_startRefusal);
    if (!m_startFile.empty())
        frame->OpenFile(m_startFile);
}

namespace {

// Bytes that are not UTF-8 become private characters and come back as the same bytes.
const wxMBConvUTF8 kArgumentBytes(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);

} // namespace

std::vector<wxString> CommandLineArguments(int argc, char** argv)
{
    std::vector<wxString> args;
    // A lone byte E9, which is not valid UTF-8, becomes one private character instead of making
    // the whole conversion fail.
    for (int i = 0; i < argc; ++i) args.push_back(wxString(argv[i], kArgumentBytes));
    return args;
}

wxString StartFileName(const wxString& argument, wxString* refusal, const wxMBConv& conv)
{
    // Has to be the converter CommandLineArguments used; another would not turn the private
    // characters back into their bytes.
    const wxCharBuffer bytes = argument.mb_str(kArgumentBytes);
    wxString name;
    if (FileNameFromBytes(bytes.data(), name, conv))
        return name;
    if (refusal)
        *refusal = wxString::Format("The file name '%s' on the command line cannot be read in this system's "
                                    "encoding of file names. Rename the file, or open it with Open Project or "
                                    "Import Image.",
                                    EscapedBytes(std::string(bytes.data(), bytes.length())));
    return wxString();
}

bool ReportOutOfMemory()
{
    try {
        // Rethrows the current exception to learn its type. With none being handled, this would
        // terminate the program.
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
    // For any other exception the caller's handler is still active, so the base class can examine
    // or rethrow it.
    return ReportOutOfMemory() || wxApp::OnExceptionInMainLoop();
}
