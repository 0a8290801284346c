// Save Project never replaces the project file without asking when the file is not the project
// the window holds: an open that could not read every entry of it, or a save from elsewhere
// (another window, another program) since it was opened or saved here.
#include "guitest.h"

#include <string>
#include <utility>
#include <vector>

#include <wx/stdpaths.h>

#include "persist/project.h"
#include "persist/scratch.h"
#include "persist/textformats.h"
#include "persist/zip.h"

namespace {

// Answers a message box and records what it showed.
struct ExpectQuestion : wxExpectModalBase<wxMessageDialog, ExpectQuestion> {
    explicit ExpectQuestion(int answer) : answer(answer) { }
    int answer;
    mutable wxString message;
    mutable long style = 0;
    mutable wxString yes, no;
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        message = dlg->GetMessage();
        style = dlg->GetMessageDialogStyle();
        yes = dlg->GetYesLabel();
        no = dlg->GetNoLabel();
        return answer;
    }
};

class ProjectReplace : public TempFolderFrameTest
{
protected:
    static void Save(TolvekDigitizerFrame* window)
    {
        SendMenu(window, window->GetMenuBar()->FindMenuItem("&File", "Save Project"));
    }

    // The names of the packages the project file at path holds, as an open reads them.
    std::vector<std::string> PackageNames(const wxString& path) const
    {
        ProjectFiles files;
        EXPECT_EQ(ReadProjectArchive(path, temp->Path(), files), ProjectRead::Read);
        EXPECT_TRUE(files.refused.empty());
        std::vector<std::string> names;
        for (const DataPackage& package : files.packages) names.push_back(package.name.ToStdString());
        return names;
    }
};

// The fault as found: a project saved beyond the reader's bounds opened with no packages and
// not marked changed, and the next Save wrote "0" over every point it held. Here the data file
// holds one package more than a data file may.
TEST_F(ProjectReplace, AProjectOpenedWithAnEntryRefusedIsReplacedOnlyWhenTheUserSaysSo)
{
    std::string tooMany = std::to_string(kMaxDataPackages + 1) + "\n";
    for (size_t i = 0; i <= kMaxDataPackages; ++i) tooMany += "p\n0\n0\n\n\n0\n\n";
    const wxString path = work->File("big.tdp");
    {
        scratch::Folder entries;
        scratch::WriteBytes(entries / "calib.txt", "0\n0\n3\n0\n0\n0\n10\t200\n300\t20\n0\t0\n10\t10\n");
        scratch::WriteBytes(entries / "data.txt", tooMany);
        ASSERT_TRUE(ZipFolder(path, entries.Path() + "/"));
    }
    const std::string original = scratch::ReadBytes(path.ToStdString());

    {
        LogCapture log;
        ASSERT_TRUE(frame->OpenProjectFile(path));
        EXPECT_TRUE(log.Contains("more than 100000 packages")) << "the reader's reason";
        EXPECT_TRUE(log.Contains("The project \"big.tdp\" was opened without its packages and points, which could "
                                 "not be read; the project file still holds them. Saving asks before replacing it."));
    }
    EXPECT_TRUE(TestState(Doc()).packages.empty());

    // Cancel, and Escape: the file stays as it was.
    ExpectQuestion cancel(wxID_CANCEL);
    wxTEST_DIALOG(Save(frame), cancel);
    EXPECT_EQ(cancel.message, "The project file \"big.tdp\" was opened without its packages and points, which could "
                              "not be read. Replacing the file with the project as it is now loses them.\n\n"
                              "Replace the file, or save the project as another file?");
    EXPECT_TRUE(cancel.style & wxYES_NO);
    EXPECT_TRUE(cancel.style & wxCANCEL_DEFAULT);
    // GTK keeps the labels with its own mnemonic mark.
    auto plain = [](wxString label) {
        label.Replace("&", "");
        label.Replace("_", "");
        return label;
    };
    EXPECT_EQ(plain(cancel.yes), "Replace");
    EXPECT_EQ(plain(cancel.no), "Save As...");
    EXPECT_TRUE(scratch::ReadBytes(path.ToStdString()) == original) << "the file was replaced";

    // Save As from the question, to another file: written without another question.
    const wxString copy = work->File("copy.tdp");
    wxTEST_DIALOG(Save(frame), ExpectQuestion(wxID_NO), ExpectFileDialog(copy));
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), copy);
    EXPECT_TRUE(PackageNames(copy).empty());
    EXPECT_TRUE(scratch::ReadBytes(path.ToStdString()) == original) << "the file was replaced";
    // Saving that file again asks nothing: it is the project the window holds.
    Doc().AddPackage("new");
    Save(frame);
    EXPECT_EQ(PackageNames(copy), std::vector<std::string>{"new"});

    // The close question answered Yes and the replacing declined: the window stays with its work.
    TolvekDigitizerFrame* window = new TolvekDigitizerFrame(nullptr);
    window->Show(true);
    Pump();
    {
        wxLogNull quiet; // the reader's reasons, seen above
        ASSERT_TRUE(window->OpenProjectFile(path));
    }
    bool destroyed = false;
    window->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == window)
            destroyed = true;
        e.Skip();
    });
    wxTEST_DIALOG(window->Close(), wxExpectModal<wxMessageDialog>(wxYES), ExpectQuestion(wxID_CANCEL));
    Pump();
    ASSERT_FALSE(destroyed);
    EXPECT_TRUE(scratch::ReadBytes(path.ToStdString()) == original) << "the file was replaced";

    // Replace, when the user says so; then the file is the window's project and a save asks nothing.
    window->GetDocument().AddPackage("replacing");
    wxTEST_DIALOG(Save(window), ExpectQuestion(wxID_YES));
    EXPECT_EQ(PackageNames(path), std::vector<std::string>{"replacing"});
    window->GetDocument().AddPackage("again");
    Save(window);
    EXPECT_EQ(PackageNames(path), (std::vector<std::string>{"replacing", "again"}));
    window->Destroy();
    Pump();
}

// Two windows on one project: the second save notices the first and asks, and what it is told
// holds. The saves follow each other within the same moment at the same size: a new file of the
// same bytes counts as a change.
TEST_F(ProjectReplace, ASaveFromAnotherWindowSinceIsNotReplacedWithoutAsking)
{
    const wxString path = work->File("shared.tdp");
    Doc().AddPackage("mine");
    wxTEST_DIALOG(SendMenu(frame, frame->GetMenuBar()->FindMenuItem("&File", "Save Project As")),
                  ExpectFileDialog(path));

    TolvekDigitizerFrame* other = new TolvekDigitizerFrame(nullptr);
    other->Show(true);
    Pump();
    ASSERT_TRUE(other->OpenProjectFile(path));
    // A save of the file as it was, then one with a change: neither asks, the file is the one
    // this window opened and then saved.
    Save(other);
    other->GetDocument().AddPackage("theirs");
    Save(other);
    EXPECT_EQ(PackageNames(path), (std::vector<std::string>{"mine", "theirs"}));

    // The first window's save asks; Cancel keeps the other window's save.
    Doc().AddPackage("mine too");
    ExpectQuestion cancel(wxID_CANCEL);
    wxTEST_DIALOG(Save(frame), cancel);
    EXPECT_EQ(cancel.message, "The project file \"shared.tdp\" was changed on disk, by another window or program, "
                              "since it was opened or saved here. Replacing it loses those changes.\n\n"
                              "Replace the file, or save the project as another file?");
    EXPECT_EQ(PackageNames(path), (std::vector<std::string>{"mine", "theirs"}));
    EXPECT_TRUE(Doc().IsModified());

    // Replace: the first window's project is the file, and its next save asks nothing.
    wxTEST_DIALOG(Save(frame), ExpectQuestion(wxID_YES));
    EXPECT_EQ(PackageNames(path), (std::vector<std::string>{"mine", "mine too"}));
    EXPECT_FALSE(Doc().IsModified());
    Save(frame);

    // Now the other window's file has changed under it: it asks, and Save As keeps both.
    const wxString theirs = work->File("theirs.tdp");
    wxTEST_DIALOG(Save(other), ExpectQuestion(wxID_NO), ExpectFileDialog(theirs));
    EXPECT_EQ(PackageNames(theirs), (std::vector<std::string>{"mine", "theirs"}));
    EXPECT_EQ(PackageNames(path), (std::vector<std::string>{"mine", "mine too"}));
    other->Destroy();
    Pump();
}

} // namespace
