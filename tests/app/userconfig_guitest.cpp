// The configuration file as the program starts with it: one too large to be the program's own is
// moved aside before it is read, so that the window appears at once.
#include "guitest.h"

#include <functional>
#include <string>

#include <wx/config.h>
#include <wx/filename.h>

#include "app/tolvekdigitizerapp.h"

namespace {

// XDG_CONFIG_HOME in a fresh folder of the test's own while it lives; the configuration the test
// makes is taken down at its end.
class UserConfigHome
{
public:
    UserConfigHome()
    {
        m_had = wxGetEnv("XDG_CONFIG_HOME", &m_old);
        wxSetEnv("XDG_CONFIG_HOME", m_dir.Path());
        wxFileName::Mkdir(m_dir.File("tolvek-digitizer"), 0700);
    }
    ~UserConfigHome()
    {
        delete wxConfigBase::Set(nullptr);
        if (m_had)
            wxSetEnv("XDG_CONFIG_HOME", m_old);
        else
            wxUnsetEnv("XDG_CONFIG_HOME");
    }

private:
    TempDir m_dir;
    bool m_had;
    wxString m_old;
};

std::string Lines(int count, const char* format)
{
    std::string text = "[RecentProjects]\n";
    char line[64];
    for (int i = 0; i < count; ++i) text.append(line, std::snprintf(line, sizeof line, format, i));
    return text;
}

struct ConfigCase {
    const char* what;
    std::function<std::string()> make;
    const char* warning; // empty: the file is the program's and is read
};

TEST(UserConfig, OneTooLargeToBeTheProgramsIsMovedAsideUnreadWithAWarning)
{
    for (const ConfigCase& c :
         {ConfigCase{"a hundred thousand keys", [] { return Lines(100000, "file%d=/home/someone/projects/p.tdp\n"); },
                     "is too large to be Tolvek Digitizer's: it holds 3.7 MB."},
          ConfigCase{"many short lines in under a MB", [] { return Lines(200000, "k%d=\n").substr(0, 1000000); },
                     "is too large to be Tolvek Digitizer's: it has 123456 lines."},
          ConfigCase{"the program's own", [] { return Lines(9, "file%d=/home/someone/p.tdp\n"); }, ""}}) {
        SCOPED_TRACE(c.what);
        UserConfigHome home;
        const wxString path = UserConfigFile();
        const std::string bytes = c.make();
        PutBytes(path, bytes);
        LogCapture log;
        UseUserConfig();
        wxConfigBase* config = wxConfigBase::Get(false);
        ASSERT_NE(config, nullptr);
        config->SetPath("/RecentProjects");
        if (*c.warning == '\0') {
            EXPECT_TRUE(log.messages.empty()) << log.messages[0];
            EXPECT_EQ(config->GetNumberOfEntries(), 9u);
            continue;
        }
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], "The settings file '" + path.ToStdString() + "' " + c.warning +
                                       " It was moved aside to '" + path.ToStdString() +
                                       ".too-large', and the recent projects and folders start afresh.");
        EXPECT_EQ(config->GetNumberOfEntries(), 0u);
        EXPECT_FALSE(wxFileExists(path));
        EXPECT_EQ(ReadBytes(path + ".too-large").size(), bytes.size());
    }
}

} // namespace
