// What is no picture or project file, given to the window every way a file comes in: a named
// pipe, a folder, a device. Each is refused unopened, with a message that says what it is, and
// the window keeps what it has. A file whose name is not UTF-8 opens from the command line.
#include "guitest.h"

#include <functional>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/cmdline.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>

#include <cstdio>
#include <sys/stat.h>

#include "app/recentplaces.h"
#include "app/tolvekdigitizerapp.h"
#include "persist/inputfile.h"

namespace {

class FilesIn : public TempFolderFrameTest
{
public:
    TolvekDigitizerFrame* Frame() { return frame; }
    int MenuId(const wxString& menu, const wxString& item)
    {
        return FrameTestAccess::menubar(*frame)->FindMenuItem(menu, item);
    }
    TolvekDigitizerApp& App()
    {
        TolvekDigitizerApp* app = dynamic_cast<TolvekDigitizerApp*>(wxTheApp);
        EXPECT_NE(app, nullptr);
        return *app;
    }
    // Starts the program's command-line handling with these arguments (the program's name first)
    // as main receives them, and opens the file named there.
    void StartWith(const std::vector<std::string>& bytes)
    {
        std::vector<char*> argv;
        for (const std::string& arg : bytes) argv.push_back(const_cast<char*>(arg.c_str()));
        const std::vector<wxString> args = CommandLineArguments(int(argv.size()), argv.data());
        std::vector<wxWCharBuffer> kept;
        std::vector<wxChar*> wide;
        for (const wxString& arg : args) kept.push_back(arg.wc_str());
        for (wxWCharBuffer& arg : kept) wide.push_back(arg.data());
        wide.push_back(nullptr);
        wxCmdLineParser parser(int(kept.size()), wide.data());
        App().OnInitCmdLine(parser);
        ASSERT_EQ(parser.Parse(false), 0);
        ASSERT_TRUE(App().OnCmdLineParsed(parser));
        App().OpenStartFile(frame);
    }
};

struct Way {
    const char* name;
    std::function<void(FilesIn&, const wxString&)> give;
};

// The ways in, each as the user takes it.
const std::vector<Way>& Ways()
{
    static const std::vector<Way> ways = {
        {"Import Image",
         [](FilesIn& t, const wxString& path) {
             wxTEST_DIALOG(SendMenu(t.Frame(), t.MenuId("Digitizer", "Import Image")), ExpectFileDialog(path));
         }},
        {"Open Project",
         [](FilesIn& t, const wxString& path) {
             wxTEST_DIALOG(SendMenu(t.Frame(), t.MenuId("File", "Open Project")), ExpectFileDialog(path));
         }},
        {"Paste Image of a file link",
         [](FilesIn& t, const wxString& path) {
             {
                 wxClipboardLocker clipboard;
                 wxFileDataObject* files = new wxFileDataObject;
                 files->AddFile(path);
                 wxTheClipboard->SetData(files);
             }
             SendMenu(t.Frame(), t.MenuId("Edit", "Paste Image"));
             wxClipboardLocker clipboard;
             wxTheClipboard->Clear();
         }},
        {"a drop",
         [](FilesIn& t, const wxString& path) {
             wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(t.Frame()->GetDropTarget());
             ASSERT_NE(target, nullptr);
             wxArrayString files;
             files.push_back(path);
             EXPECT_TRUE(target->OnDropFiles(10, 10, files));
             Pump();
         }},
        {"the command line",
         [](FilesIn& t, const wxString& path) {
             t.StartWith({"tolvek-digitizer", path.ToStdString()});
         }},
        {"a recent project",
         [](FilesIn& t, const wxString& path) {
             t.Frame()->GetRecentPlaces().AddProject(path);
             SendMenu(t.Frame(), wxID_FILE1);
             t.Frame()->GetRecentPlaces().RemoveProject(path);
         }},
    };
    return ways;
}

TEST_F(FilesIn, APipeAFolderOrADeviceIsRefusedUnopenedEveryWayIn)
{
    const wxString pipePath = work->File("pipe.png");
    FifoWatch pipe(pipePath);
    ASSERT_TRUE(pipe.Made());
    const wxString folder = work->File("folder.png");
    ASSERT_EQ(mkdir(folder.fn_str(), 0700), 0);
    struct Kind {
        wxString path;
        const char* what;
    };
    const wxImage before = PatternPicture(20, 10);
    Doc().SetPicture(before, "before.png");
    Doc().MarkSaved();
    const wxString project = work->File("current.tdp");
    FrameTestAccess::projectPath(*frame) = project;
    for (const Way& way : Ways())
        for (const Kind& kind : {Kind{pipePath, "is a named pipe (FIFO)"}, Kind{folder, "is a folder"},
                                 Kind{"/dev/zero", "is a device"}}) {
            SCOPED_TRACE(std::string(way.name) + ": " + kind.path.ToStdString());
            LogCapture log;
            way.give(*this, kind.path);
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0],
                      "'" + kind.path.ToStdString() + "' " + kind.what + ": only a regular file can be opened.");
            ASSERT_TRUE(Doc().Picture().IsOk());
            EXPECT_EQ(Doc().Picture().GetSize(), before.GetSize());
            EXPECT_EQ(FrameTestAccess::projectPath(*frame), project);
            EXPECT_EQ(pipe.Readers(), 0) << "the pipe was opened";
        }
}

// A name in bytes that are not UTF-8 (a file from an older system, or another locale's).
TEST_F(FilesIn, AFileNameThatIsNotUtf8OpensFromTheCommandLine)
{
    const std::string bytes = work->File("caf").ToStdString() + "\xE9.png";
    const wxImage picture = PatternPicture(17, 11);
    ASSERT_TRUE(picture.SaveFile(work->File("cafe.png"), wxBITMAP_TYPE_PNG));
    ASSERT_EQ(std::rename(work->File("cafe.png").fn_str(), bytes.c_str()), 0);
    {
        LogCapture log;
        StartWith({"tolvek-digitizer", bytes});
        EXPECT_TRUE(log.errors.empty()) << log.errors[0];
    }
    EXPECT_EQ(std::string(App().StartFile().fn_str().data()), bytes);
    ASSERT_TRUE(Doc().Picture().IsOk());
    EXPECT_EQ(Doc().Picture().GetSize(), picture.GetSize());

    // Where the system's encoding of file names cannot take the bytes, the name is shown escaped.
    wxString refusal;
    const std::vector<wxString> args =
        CommandLineArguments(1, std::vector<char*>{const_cast<char*>(bytes.c_str())}.data());
    EXPECT_EQ(StartFileName(args[0], &refusal, wxConvUTF8), "");
    EXPECT_EQ(refusal, "The file name '" + work->File("caf") +
                           "\\xE9.png' on the command line cannot be read in this system's encoding of file "
                           "names. Rename the file, or open it with Open Project or Import Image.");
    std::remove(bytes.c_str());
}

} // namespace
