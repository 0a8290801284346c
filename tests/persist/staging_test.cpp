#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>


#include "persist/scratch.h"
#include "persist/staging.h"

namespace {

using scratch::Mode;
using scratch::Tree;

TEST(StagingFolder, WriteFolderIsANewPrivateTestFolderWithAClosingSeparator)
{
    scratch::Folder temp;
    const std::string folder = CreateWriteStagingFolder(temp.Path()).ToStdString();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(folder, match, std::regex(temp.Path() + "/test([0-9]+)/"))) << folder;
    const long number = std::atol(match[1].str().c_str());
    EXPECT_EQ(number % 1000, 0);
    EXPECT_LE(number, 32767000);
    EXPECT_EQ(Mode(folder), 0700);
    struct stat info;
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, geteuid());
}

TEST(StagingFolder, ReadFolderIsANewPrivateTempFolderOfUpToFourDigits)
{
    scratch::Folder temp;
    for (int i = 0; i < 20; ++i) {
        const std::string folder = CreateReadStagingFolder(temp.Path()).ToStdString();
        EXPECT_TRUE(std::regex_match(folder, std::regex(temp.Path() + "/Temp[0-9]{1,4}"))) << folder;
        EXPECT_EQ(Mode(folder), 0700);
    }
    EXPECT_EQ(Tree(temp.Path()).size(), 20u); // twenty calls, twenty distinct folders
}

// A name that is taken, whether by a folder, a file or a link that someone planted, is never
// used: another one is drawn. The planted link's target receives nothing.
TEST(StagingFolder, DrawsAgainWhenTheNameIsTakenAndNeverFollowsALink)
{
    scratch::Folder temp;
    scratch::Folder elsewhere;
    struct Case
    {
        const char* what;
        wxString (*create)(const wxString&);
        std::string (*nameOf)(int draw);
    } cases[] = {
        {"read folder", CreateReadStagingFolder, [](int r) { return "Temp" + std::to_string(r % 10000); }},
        {"write folder", CreateWriteStagingFolder, [](int r) { return "test" + std::to_string(1000L * (r % 32768)); }},
    };
    for (const Case& c : cases) {
        std::srand(4711);
        const std::string first = c.nameOf(std::rand());
        const std::string second = c.nameOf(std::rand());
        ASSERT_NE(first, second);
        ASSERT_EQ(symlink(elsewhere.Path().c_str(), (temp / first).c_str()), 0);

        std::srand(4711);
        std::string made = c.create(temp.Path()).ToStdString();
        if (!made.empty() && made.back() == '/')
            made.pop_back();
        EXPECT_EQ(made, temp / second) << c.what;
        EXPECT_TRUE(Tree(elsewhere.Path()).empty()) << c.what;
        unlink((temp / first).c_str());
    }
}

TEST(StagingFolder, FailsWhenTheTemporaryFolderCannotHoldOne)
{
    scratch::Folder temp;
    scratch::WriteBytes(temp / "plain", "a file");
    for (const std::string& parent : {temp / "plain", temp / "missing"}) {
        EXPECT_TRUE(CreateReadStagingFolder(parent).empty()) << parent;
        EXPECT_TRUE(CreateWriteStagingFolder(parent).empty()) << parent;
    }
}

} // namespace
