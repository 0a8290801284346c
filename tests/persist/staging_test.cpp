#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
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
    EXPECT_LE(number, 999999999000L);
    EXPECT_EQ(Mode(folder), 0700);
    struct stat info;
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, geteuid());
}

TEST(StagingFolder, ReadFolderIsANewPrivateTempFolderOfUpToNineDigits)
{
    scratch::Folder temp;
    for (int i = 0; i < 20; ++i) {
        const std::string folder = CreateReadStagingFolder(temp.Path()).ToStdString();
        EXPECT_TRUE(std::regex_match(folder, std::regex(temp.Path() + "/Temp[0-9]{1,9}"))) << folder;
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
    struct Case {
        const char* what;
        wxString (*create)(const wxString&, const std::function<std::uint64_t()>&);
        std::string (*nameOf)(std::uint64_t draw);
    } cases[] = {
        {"read folder", CreateReadStagingFolder, [](std::uint64_t r) { return "Temp" + std::to_string(r); }},
        {"write folder", CreateWriteStagingFolder, [](std::uint64_t r) { return "test" + std::to_string(1000 * r); }},
    };
    for (const Case& c : cases) {
        // Three names taken, three ways; the fourth draw is free.
        const std::uint64_t draws[] = {4711, 815, 123456789, 42};
        ASSERT_EQ(symlink(elsewhere.Path().c_str(), (temp / c.nameOf(draws[0])).c_str()), 0);
        scratch::WriteBytes(temp / c.nameOf(draws[1]), "a file");
        ASSERT_EQ(mkdir((temp / c.nameOf(draws[2])).c_str(), 0777), 0);

        size_t next = 0;
        std::string made = c.create(temp.Path(), [&] { return draws[next++]; }).ToStdString();
        if (!made.empty() && made.back() == '/')
            made.pop_back();
        EXPECT_EQ(made, temp / c.nameOf(draws[3])) << c.what;
        EXPECT_EQ(next, 4u) << c.what;
        EXPECT_TRUE(Tree(elsewhere.Path()).empty()) << c.what;
    }
}

// Someone who takes names in advance cannot make the creation give up early: it draws again
// until kStagingDraws names were taken, and only then fails (and does not loop for ever).
TEST(StagingFolder, GivesUpOnlyAfterItsDraws)
{
    scratch::Folder temp;
    using Create = wxString (*)(const wxString&, const std::function<std::uint64_t()>&);
    for (Create create : {Create(CreateReadStagingFolder), Create(CreateWriteStagingFolder)}) {
        ASSERT_FALSE(create(temp.Path(), [] { return std::uint64_t(7); }).empty());
        int draws = 0;
        EXPECT_TRUE(create(temp.Path(), [&] {
                        ++draws;
                        return std::uint64_t(7);
                    }).empty());
        EXPECT_EQ(draws, kStagingDraws);
        draws = 0;
        EXPECT_FALSE(create(temp.Path(), [&] { return std::uint64_t(++draws < kStagingDraws ? 7 : 8); }).empty());
    }
}

// The names come from the system's random source: two processes started alike, and runs of the
// program, do not meet the same first names (an unseeded rand() gave every run the same ones).
TEST(StagingFolder, NamesDifferBetweenProcesses)
{
    scratch::Folder temp;
    const std::string homes[] = {temp / "first", temp / "second"};
    for (const std::string& home : homes) {
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const bool made = !CreateReadStagingFolder(home).empty() && !CreateWriteStagingFolder(home).empty();
            _exit(made ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::set<std::string> first = Tree(homes[0]), second = Tree(homes[1]);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    for (const std::string& name : first) EXPECT_EQ(second.count(name), 0u) << name;
    std::set<std::uint64_t> numbers;
    for (int i = 0; i < 8; ++i) numbers.insert(DrawRandomNumber());
    EXPECT_EQ(numbers.size(), 8u);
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

// The messages of the library and of the text files name the file they were given, which for a
// project's entry lies in a staging folder: the user is told the entry and the project instead.
TEST(StagingFolder, MessagesNameTheProjectInsteadOfTheStagingFolder)
{
    struct Case {
        const char* tempDir;
        const char* message;
        const char* told;
    } cases[] = {
        {"/tmp/t", "Failed to load image from file \"/tmp/t/Temp12/image.png\".",
         "Failed to load image from file \"image.png\" in \"o/chart.tdp\"."},
        {"/tmp/t/", "Cannot write \"/tmp/t/test815000/data.txt\": No space left on device.",
         "Cannot write \"data.txt\" in \"o/chart.tdp\": No space left on device."},
        {"/tmp/t", "Cannot pack '/tmp/t/test815000/' or '/tmp/t/Temp7'.",
         "Cannot pack 'o/chart.tdp' or 'o/chart.tdp'."},
        {"/tmp/t", "Cannot write /tmp/t/Temp3/calib.txt: gone; /tmp/t/Temp3/a b.",
         "Cannot write calib.txt in o/chart.tdp: gone; a in o/chart.tdp b."},
        // Paths that are no staging folder's stay as they are.
        {"/tmp/t", "'/tmp/t/Tempest/x' '/tmp/t/test/x' '/tmp/tx/Temp1/x' '/tmp/t/Temp12abc/x' /tmp/t/chart.png",
         "'/tmp/t/Tempest/x' '/tmp/t/test/x' '/tmp/tx/Temp1/x' '/tmp/t/Temp12abc/x' /tmp/t/chart.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(NameStagingPaths(c.message, c.tempDir, "o/chart.tdp"), c.told) << c.message;
}

} // namespace
