// Where Save Project and Export Data write: a very long name, a read-only file, a link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/msgdlg.h>

#include "guitest.h"
#include "persist/scratch.h"
#include "testfiles.h"

namespace {

int MenuItem(wxFrame* frame, const char* menu, const char* label)
{
    return frame->GetMenuBar()->FindMenuItem(menu, label);
}

// A document that already holds unsaved work before each test: the package "kept", and a click at
// (30, 40) with the pick tool on it. The reset in OpensWithThePackage makes sure that a package
// found afterwards came from the file and not from memory.
class SaveTargets : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Doc().AddPackage("kept");
        canvas->SetTool(ToolKind::Pick);
        MoveTo(30, 40);
        Release();
    }
    void Save() { SendMenu(frame, MenuItem(frame, "&File", "Save Project")); }
    // The package names of the project archive at path, opened as a user opens it.
    bool OpensWithThePackage(const std::string& path)
    {
        GetDocumentForTest().Reset();
        return frame->OpenProjectFile(path) && TestState(Doc()).packages.size() == 1 &&
               TestState(Doc()).packages[0].name == "kept";
    }
    Document& GetDocumentForTest() { return Doc(); }
    scratch::Folder dir;
};

} // namespace

TEST_F(SaveTargets, AProjectNameOfTheLongestLengthSaves)
{
    // 251 letters and the 4 of ".tdp" make 255, the usual limit for one file name on Linux. A save
    // that named its temporary file by adding to this name would fail here.
    const std::string path = dir / (std::string(251, 'n') + ".tdp"); // 255 bytes
    FrameTestAccess::projectPath(*frame) = path;
    Save();
    EXPECT_TRUE(OpensWithThePackage(path));
}

TEST_F(SaveTargets, AReadOnlyProjectIsRefusedAndStaysAsItWas)
{
    // Root writes through missing write bits; the refusal holds for it too.
    const std::string path = dir / "old.tdp";
    scratch::WriteBytes(path, "the old project");
    chmod(path.c_str(), 0444);
    FrameTestAccess::projectPath(*frame) = path;
    {
        LogCapture log;
        wxTEST_DIALOG(Save(), wxExpectModal<wxMessageDialog>(wxOK).Describe("Unable to save project."));
        EXPECT_TRUE(log.Contains("read-only")) << (log.errors.empty() ? "" : log.errors[0]);
    }
    EXPECT_EQ(scratch::ReadBytes(path), "the old project");
    // A refused save must leave the work marked as unsaved.
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(SaveTargets, SaveAndExportWriteThroughALinkToTheFileItNames)
{
    for (const char* command : {"Save Project", "Export Data"}) {
        SCOPED_TRACE(command);
        const std::string extension = std::string(command) == "Save Project" ? ".tdp" : ".txt";
        const std::string target = dir / ("target" + extension);
        const std::string link = dir / ("link" + extension);
        scratch::WriteBytes(target, "old");
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        if (std::string(command) == "Save Project") {
            // The project path is set beforehand, so saving asks for no name; the export gets the
            // link through its file dialog.
            FrameTestAccess::projectPath(*frame) = link;
            Save();
        } else {
            wxTEST_DIALOG(SendMenu(frame, MenuItem(frame, "&Digitizer", command)), ExpectFileDialog(link));
        }
        struct stat st;
        // lstat looks at the link itself, where stat would follow it. Renaming a finished file
        // over the link would put a regular file in its place and leave the target "old".
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_NE(scratch::ReadBytes(target), "old");
    }
    EXPECT_TRUE(OpensWithThePackage(dir / "target.tdp"));
}
