// Where an installed program finds its help: beside its installed data, found from the folder of
// its executable, after the working-directory rule of How To.
#include "guitest.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/helpviewer.h"

#ifndef TOLVEK_DATADIR_FROM_BINDIR
// HelpFile() pastes this between two other literals, so a value supplied by the build has to be a
// string literal as well, and it has to be a path relative to bin/.
#define TOLVEK_DATADIR_FROM_BINDIR "../share/tolvek-digitizer"
#endif

namespace {

// A prefix as cmake --install lays it out: <prefix>/bin/tolvek-digitizer and, when asked for,
// the help file beside the installed data (its place relative to bin/ comes from the build).
struct InstalledTree {
    TempDir prefix;
    wxString Executable() const { return prefix.File("bin/tolvek-digitizer"); }
    // The name is joined as text and then normalized, so
    // <prefix>/bin/../share/tolvek-digitizer/doc/tolvekdigitizer.chm becomes
    // <prefix>/share/tolvek-digitizer/doc/tolvekdigitizer.chm. The test compares it as a string
    // with what FindHelpFile returns, so both must come out in the same form.
    wxString HelpFile() const
    {
        wxFileName help(prefix.Path() + "/bin/" TOLVEK_DATADIR_FROM_BINDIR "/doc/tolvekdigitizer.chm");
        help.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        return help.GetFullPath();
    }
    void Make(bool helpAsFolder) const
    {
        // Only the folder is made. The executable itself is never created, as the lookup is handed
        // its path and the test needs nothing more of it.
        ASSERT_TRUE(wxFileName::Mkdir(prefix.File("bin"), 0700, wxPATH_MKDIR_FULL));
        const wxFileName help(HelpFile());
        ASSERT_TRUE(wxFileName::Mkdir(help.GetPath(), 0700, wxPATH_MKDIR_FULL));
        // An empty file is enough for a hit. A folder under the same name checks that the lookup
        // asks for a file and not just for something that exists.
        if (helpAsFolder)
            ASSERT_TRUE(wxFileName::Mkdir(help.GetFullPath(), 0700));
        else
            ASSERT_TRUE(wxFile().Create(help.GetFullPath()));
    }
};

enum class Installed { Nothing, HelpFile, FolderWithTheFileName };

enum class Found { None, WorkingDir, Installed };

struct LookupCase {
    const char* what;
    bool inWorkingDir; // doc/tolvekdigitizer.chm below the working directory
    Installed installed;
    Found expected;
};

const LookupCase kCases[] = {
    {"installed help, none in the working directory", false, Installed::HelpFile, Found::Installed},
    {"the working directory's help comes first", true, Installed::HelpFile, Found::WorkingDir},
    {"only the working directory's help", true, Installed::Nothing, Found::WorkingDir},
    {"neither: no help", false, Installed::Nothing, Found::None},
    {"a folder of the help file's name is no help", false, Installed::FolderWithTheFileName, Found::None},
};

class InstalledHelp : public testing::TestWithParam<LookupCase>
{
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process, so it is saved before the change.
        // TearDown puts it back before m_workDir is destroyed.
        m_previousDir = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(m_workDir.Path()));
    }
    void TearDown() override { wxSetWorkingDirectory(m_previousDir); }

    TempDir m_workDir;
    InstalledTree m_tree;

private:
    wxString m_previousDir;
};

TEST_P(InstalledHelp, FindsTheHelpFile)
{
    const LookupCase& c = GetParam();
    if (c.installed != Installed::Nothing)
        m_tree.Make(c.installed == Installed::FolderWithTheFileName);
    if (c.inWorkingDir) {
        ASSERT_TRUE(wxFileName::Mkdir(m_workDir.File("doc"), 0700));
        ASSERT_TRUE(wxFile().Create(m_workDir.File("doc/tolvekdigitizer.chm")));
    }

    const wxString found = FindHelpFile(m_tree.Executable());

    switch (c.expected) {
    case Found::None:
        EXPECT_TRUE(found.empty()) << c.what << ": " << found;
        break;
    case Found::WorkingDir:
        // The hit in the working directory comes back as the relative path, not expanded.
        EXPECT_EQ(found, "doc/tolvekdigitizer.chm") << c.what;
        break;
    case Found::Installed:
        EXPECT_EQ(found, m_tree.HelpFile()) << c.what;
        EXPECT_TRUE(wxFileName(found).IsAbsolute()) << "the viewer starts elsewhere than the program";
        break;
    }
}

// The cases are named by index because their descriptions hold spaces and punctuation, which gtest
// does not accept in a test name.
INSTANTIATE_TEST_SUITE_P(Lookup, InstalledHelp, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LookupCase>& info) { return std::to_string(info.index); });

} // namespace
