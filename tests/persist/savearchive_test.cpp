// The archive of a save: packed into a temporary file that lives only as its descriptor, in a
// temporary folder that is checked first, and copied through that descriptor into the target.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "persist/replacefile.h"
#include "persist/scratch.h"
#include "persist/zip.h"

namespace {

using scratch::ReadBytes;
using scratch::Tree;
using scratch::WriteBytes;
using Names = std::set<std::string>;

class SaveArchive : public testing::Test
{
protected:
    void SetUp() override
    {
        mkdir(staging.c_str(), 0700);
        mkdir(temp.c_str(), 0700);
        WriteBytes(staging + "/data.txt", "0\n");
        WriteBytes(staging + "/calib.txt", "0\n0\n2\n0\n0\n0\n");
    }

    scratch::Folder root;
    const std::string staging = root / "staging";
    const std::string temp = root / "temp";
    const std::string target = root / "project.tdp";
};

TEST_F(SaveArchive, PutsTheWholeArchiveInPlaceAndLeavesNothingInTheTemporaryFolder)
{
    WriteBytes(target, "the old project");
    wxString error;
    ASSERT_TRUE(WriteZipReplacing(target, staging + "/", temp, &error)) << error;
    EXPECT_TRUE(Tree(temp).empty());
    EXPECT_EQ(ReadBytes(target).substr(0, 4), "PK\x03\x04");

    const std::string back = root / "back";
    ASSERT_TRUE(ExtractZipFiles(target, back));
    EXPECT_EQ(Tree(back), (Names{"calib.txt", "data.txt"}));
    EXPECT_EQ(ReadBytes(back + "/data.txt"), "0\n");
}

TEST_F(SaveArchive, AFailedSaveLeavesTheTargetAndNothingElse)
{
    WriteBytes(target, "the old project");
    chmod(target.c_str(), 0444);
    wxString error;
    EXPECT_FALSE(WriteZipReplacing(target, staging + "/", temp, &error));
    EXPECT_EQ(error, "Cannot write \"" + target + "\": the file is read-only.");
    EXPECT_EQ(ReadBytes(target), "the old project");
    EXPECT_TRUE(Tree(temp).empty());

    error.clear();
    EXPECT_FALSE(WriteZipReplacing(root / "missing/project.tdp", staging + "/", temp, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(Tree(temp).empty());
}

// Others who can write to the temporary folder could replace our file by a link there, unless
// the sticky bit keeps them to their own files.
struct FolderCase {
    int mode;
    bool safe;
};

class TemporaryFolders : public SaveArchive, public testing::WithParamInterface<FolderCase>
{ };

TEST_P(TemporaryFolders, ThatOthersCanWriteToNeedTheStickyBit)
{
    ASSERT_EQ(chmod(temp.c_str(), GetParam().mode), 0);
    WriteBytes(target, "the old project");
    wxString error;
    EXPECT_EQ(WriteZipReplacing(target, staging + "/", temp, &error), GetParam().safe) << error;
    if (GetParam().safe) {
        EXPECT_EQ(ReadBytes(target).substr(0, 2), "PK");
        EXPECT_TRUE(CheckTemporaryFolder(temp).empty());
    } else {
        EXPECT_EQ(ReadBytes(target), "the old project");
        const std::string expected = "The temporary folder '" + temp +
                                     "' cannot be used: other users can write to it and it lacks the sticky bit, "
                                     "so they could replace the files made in it.";
        EXPECT_EQ(error, expected);
        EXPECT_EQ(CheckTemporaryFolder(temp), expected);
    }
    EXPECT_TRUE(Tree(temp).empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, TemporaryFolders,
                         testing::Values(FolderCase{0700, true}, FolderCase{0755, true}, FolderCase{01777, true},
                                         FolderCase{01770, true}, FolderCase{0777, false}, FolderCase{0770, false},
                                         FolderCase{0703, false}),
                         [](const testing::TestParamInfo<FolderCase>& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "mode%04o", info.param.mode);
                             return std::string(name);
                         });

// The temporary file has no name from the moment it is made: nothing in the folder can be
// swapped for it, and a descriptor is all there is.
TEST(PrivateTemporaryFile, HasNoNameAndIsThisUsersOnly)
{
    scratch::Folder temp;
    wxString error;
    const int fd = CreatePrivateTemporaryFile(temp.Path(), "tolvek-save-", &error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_TRUE(Tree(temp.Path()).empty());
    struct stat info;
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_nlink, 0u);
    EXPECT_EQ(write(fd, "abc", 3), 3);
    close(fd);

    scratch::WriteBytes(temp / "plain", "a file");
    EXPECT_EQ(CreatePrivateTemporaryFile(temp / "plain", "x", &error), -1);
    EXPECT_EQ(error, "The temporary folder '" + (temp / "plain") + "' cannot be used: it is not a folder.");
}

} // namespace
