/*
 * Checks how the program opens its help file, how it starts a viewer process, and what its About
 * box shows. In the HowTo tests a menu or tool command runs through the real window code, but
 * Starts::Record takes the place of the process starter, so the argument list is kept and no
 * viewer runs. The HelpViewer tests call the command builder and the real starter without a
 * window. The process starter, the recorder's fields and the working directory are shared by the
 * whole process, so the tests that change them reset or restore them.
 */
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/helpviewer.h"
#include "gui/dialogs.h"
#include "guitest.h"

namespace {

// Answers a message box and keeps what it said.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    mutable wxString message, caption;
    mutable long style = 0;

protected:
    // Called in place of showing the box. The texts are copied out here because the test reads
    // them after the dialog is gone.
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        message = dlg->GetMessage();
        caption = dlg->GetCaption();
        style = dlg->GetMessageDialogStyle();
        return wxID_OK;
    }
};

// Stands in for starting a process: records each command line, answers with a made-up id.
struct Starts {
    // Static, because the starter is installed as a plain function that has no object to keep its
    // records in.
    static std::vector<wxArrayString> calls;
    // Returned as the process id: any value other than 0 counts as started, 0 as a failed start.
    static long answer;
    static long Record(const wxArrayString& argv)
    {
        calls.push_back(argv);
        return answer;
    }
};
std::vector<wxArrayString> Starts::calls;
long Starts::answer = 4242;

// A main window whose working directory is a fresh temporary folder and whose viewer is the recorder.
class HowTo : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Remembered before the change, so that TearDown can go back.
        m_previousDir = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(m_dir.Path()));
        Starts::calls.clear();
        Starts::answer = 4242;
        m_previousStarter = SetProcessStarter(Starts::Record);
    }
    void TearDown() override
    {
        // The real starter and the old folder come back before the base class ends the window.
        // m_dir is removed only after TearDown, when the process no longer stands in that folder.
        SetProcessStarter(m_previousStarter);
        wxSetWorkingDirectory(m_previousDir);
        FrameTest::TearDown();
    }

    // The tool and the menu item have ids of their own, so a test has to send both to cover both
    // ways in.
    int HowToId(bool tool) const
    {
        return tool ? FrameTestAccess::toolHowTo(*frame)->GetId()
                    : FrameTestAccess::helpMenu(*frame)->FindItem("How To");
    }

    TempDir m_dir;

private:
    wxString m_previousDir;
    ProcessStarter m_previousStarter = nullptr;
};

// FolderWithTheFileName catches a check that only asks whether the path exists: the name is there,
// but it is no file.
enum class Layout { NoDocFolder, EmptyDocFolder, FolderWithTheFileName, HelpFile };

struct HowToCase {
    const char* what;
    Layout layout;
    bool viewerStarts;
};

const HowToCase kHowToCases[] = {
    {"no doc folder", Layout::NoDocFolder, false},
    {"an empty doc folder", Layout::EmptyDocFolder, false},
    {"a folder named doc/tolvekdigitizer.chm", Layout::FolderWithTheFileName, false},
    {"the help file", Layout::HelpFile, true},
};

TEST_F(HowTo, OpensTheHelpFileOnlyWhenItIsThere)
{
    // One window serves all eight rounds, four layouts by menu and by tool. Each round gets a new
    // folder and an empty record, so nothing carries over.
    for (const HowToCase& c : kHowToCases) {
        for (bool tool : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (tool ? ", tool" : ", menu"));
            TempDir dir;
            ASSERT_TRUE(wxSetWorkingDirectory(dir.Path()));
            if (c.layout != Layout::NoDocFolder) {
                ASSERT_TRUE(wxMkdir("doc"));
            }
            if (c.layout == Layout::FolderWithTheFileName) {
                ASSERT_TRUE(wxMkdir("doc/tolvekdigitizer.chm"));
            }
            if (c.layout == Layout::HelpFile) {
                // The file closes at the end of this block, so its bytes are written before the
                // command looks for it.
                wxFile file("doc/tolvekdigitizer.chm", wxFile::write);
                ASSERT_TRUE(file.Write("ITSF"));
            }
            Starts::calls.clear();

            if (c.viewerStarts) {
                SendMenu(frame, HowToId(tool));
                ASSERT_EQ(Starts::calls.size(), 1u);
                // The path stays relative, so the file is looked up from the working directory,
                // which this round has pointed at dir.
                EXPECT_EQ(Starts::calls[0], HelpViewerCommand("doc/tolvekdigitizer.chm"));
            } else {
                ExpectMessage answer;
                wxTEST_DIALOG(SendMenu(frame, HowToId(tool)), answer);
                EXPECT_EQ(answer.message, "Help file not found. Please download file tolvekdigitizer.chm from "
                                          "www.example.org/tolvek-digitizer and save it in doc folder.");
                EXPECT_EQ(answer.caption, "Tolvek Digitizer");
                // The mask keeps only the button flags, so the comparison demands OK alone and
                // ignores icon flags.
                EXPECT_EQ(answer.style & (wxYES_NO | wxCANCEL | wxOK), wxOK);
                EXPECT_TRUE(Starts::calls.empty());
            }
            ASSERT_TRUE(wxSetWorkingDirectory(m_dir.Path())); // so that dir can go
        }
    }
}

TEST_F(HowTo, ReportsAViewerThatCannotBeStarted)
{
    ASSERT_TRUE(wxMkdir("doc"));
    // The temporary wxFile closes at the end of this statement, before the command is sent.
    wxFile("doc/tolvekdigitizer.chm", wxFile::write).Write("ITSF");
    Starts::answer = 0;

    ExpectMessage answer;
    wxTEST_DIALOG(SendMenu(frame, HowToId(false)), answer);
    // The file was found and one start was tried; the message comes from the 0 that the recorder
    // answered, not from a missing file.
    ASSERT_EQ(Starts::calls.size(), 1u);
    EXPECT_TRUE(answer.message.StartsWith("The help viewer could not be started")) << answer.message;
    EXPECT_TRUE(answer.message.Contains(HelpViewerCommand("doc/tolvekdigitizer.chm")[0]));
    EXPECT_EQ(answer.caption, "Tolvek Digitizer");
}

TEST(HelpViewer, CommandIsThePlatformViewerWithTheFileAsOneArgument)
{
    // Spaces, a semicolon, an ampersand and $( ) would be split or acted on by a shell. The name
    // need not exist, since the command is only built here, and it has to come back whole as
    // argv[1].
    const wxString odd = "doc/my help; rm -rf x & $(y).chm";
    const wxArrayString argv = HelpViewerCommand(odd);
    ASSERT_EQ(argv.size(), 2u);
#ifdef __WXMSW__
    EXPECT_EQ(argv[0], "hh.exe");
#else
    EXPECT_EQ(argv[0], "xchm");
#endif
    EXPECT_EQ(argv[1], odd);
}

TEST(HelpViewer, MissingProgramIsNotStarted)
{
    wxArrayString argv;
    argv.Add("tolvek-no-such-viewer-here");
    argv.Add("doc/tolvekdigitizer.chm");
    EXPECT_EQ(StartDetachedProcess(argv), 0);
    // An empty list names no program, and gives the same 0 as a program that cannot be found.
    EXPECT_EQ(StartDetachedProcess(wxArrayString()), 0);
}

// A real process gets its arguments exactly as given: no shell splits or runs anything.
TEST(HelpViewer, StartsTheProgramWithItsArgumentsUntouched)
{
    TempDir dir;
    const wxString previousDir = wxGetCwd();
    // Anything a shell made from the pieces of the name would land in the working directory, so
    // that is moved to where the checks below look.
    ASSERT_TRUE(wxSetWorkingDirectory(dir.Path()));
    // Read by a shell, this would be several commands that create a, c and d. Passed as one
    // argument, it creates a single file with this odd name.
    const wxString made = dir.File("a b; touch c & touch $(echo d)");
    wxArrayString argv;
    argv.Add("touch");
    argv.Add(made);
    EXPECT_NE(StartDetachedProcess(argv), 0);

    const wxMilliClock_t deadline = wxGetLocalTimeMillis() + 3000;
    // The process runs on its own and the file appears some time after the start, so it is polled
    // for up to 3000 ms. The loop ends early once the file is there.
    while (!wxFileExists(made) && wxGetLocalTimeMillis() < deadline) {
        Pump();
        wxMilliSleep(10);
    }
    EXPECT_TRUE(wxFileExists(made));
    EXPECT_FALSE(wxFileExists(dir.File("c")));
    EXPECT_FALSE(wxFileExists(dir.File("d")));
    EXPECT_FALSE(wxFileExists(dir.File("a")));
    wxSetWorkingDirectory(previousDir);
}

// Checks the about box as the main window opens it, then closes it with OK.
class ExpectAbout : public wxExpectModalBase<dlgAbout, ExpectAbout>
{
public:
    mutable wxString title;
    mutable wxSize size;
    mutable long style = 0;
    mutable bool hasParent = false;

protected:
    int OnInvoked(dlgAbout* dlg) const override
    {
        title = dlg->GetTitle();
        size = dlg->GetSize();
        style = dlg->GetWindowStyleFlag();
        // Only the fact is kept, not the pointer, which is enough to show that the box was opened
        // over a window.
        hasParent = dlg->GetParent() != nullptr;
        return wxID_OK;
    }
};

using About = FrameTest;

TEST_F(About, MenuAndToolShowTheAboutBox)
{
    for (int id : {ID_MENU_ABOUT, FrameTestAccess::toolAbout(*frame)->GetId()}) {
        ExpectAbout answer;
        wxTEST_DIALOG(SendMenu(frame, id), answer);
        EXPECT_EQ(answer.title, "About Me...");
        EXPECT_EQ(answer.size, wxSize(578, 306));
        // wxRESIZE_BORDER is in the mask but not in the expected value, so the box must have a
        // caption and a close box and must not be resizable.
        EXPECT_EQ(answer.style & (wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER), wxCAPTION | wxCLOSE_BOX);
        EXPECT_TRUE(answer.hasParent);
    }
}

TEST_F(About, MainWindowCarriesTheProgramIcon)
{
    // GetIcon() asks for the system's icon size; the window carries the one 48 x 48 icon.
    const wxIconBundle& icons = frame->GetIcons();
    // Asserted first, because the lines below read the icon at index 0.
    ASSERT_EQ(icons.GetIconCount(), 1u);
    EXPECT_TRUE(icons.GetIconByIndex(0).IsOk());
    EXPECT_EQ(icons.GetIconByIndex(0).GetSize(), wxSize(48, 48));
}

} // namespace
