#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "persist/replacefile.h"
#include "persist/scratch.h"

namespace {

using scratch::Mode;
using scratch::ReadBytes;
using scratch::Tree;
using scratch::WriteBytes;
using Names = std::set<std::string>;

TEST(ReplaceFile, PutsTheWholeCopyInPlaceAndKeepsThePermissions)
{
    scratch::Folder folder;
    const std::string source = folder / "source.tmp";
    const std::string target = folder / "project.tdp";
    std::string bytes(200000, 'n');
    bytes[12345] = '\0';
    WriteBytes(source, bytes);
    WriteBytes(target, "old bytes, longer than nothing");
    chmod(target.c_str(), 0640);

    ASSERT_TRUE(ReplaceFileWithCopy(source, target));
    EXPECT_EQ(ReadBytes(target), bytes);
    EXPECT_EQ(Mode(target), 0640);
    EXPECT_EQ(ReadBytes(source), bytes); // the source stays
    EXPECT_EQ(Tree(folder.Path()), (Names{"project.tdp", "source.tmp"})); // no stray file
}

TEST(ReplaceFile, CreatesAMissingTargetAndReplacesWhatALinkPointsTo)
{
    scratch::Folder folder;
    const std::string source = folder / "source.tmp";
    WriteBytes(source, "new");

    ASSERT_TRUE(ReplaceFileWithCopy(source, folder / "fresh.tdp"));
    EXPECT_EQ(ReadBytes(folder / "fresh.tdp"), "new");

    WriteBytes(folder / "real.tdp", "old");
    ASSERT_EQ(symlink("real.tdp", (folder / "link.tdp").c_str()), 0);
    ASSERT_TRUE(ReplaceFileWithCopy(source, folder / "link.tdp"));
    char linked[64] = {};
    EXPECT_GT(readlink((folder / "link.tdp").c_str(), linked, sizeof linked - 1), 0);
    EXPECT_STREQ(linked, "real.tdp");
    EXPECT_EQ(ReadBytes(folder / "real.tdp"), "new");
}

TEST(ReplaceFile, FailsWithoutTouchingTheTarget)
{
    scratch::Folder folder;
    WriteBytes(folder / "source.tmp", "new");
    WriteBytes(folder / "project.tdp", "old");
    WriteBytes(folder / "plain", "a file, not a folder");
    mkdir((folder / "a-folder").c_str(), 0700);

    struct Case
    {
        const char* what;
        std::string source, target;
    } cases[] = {
        {"missing source", folder / "missing.tmp", folder / "project.tdp"},
        {"target below a regular file", folder / "source.tmp", folder / "plain/project.tdp"},
        {"target is a folder", folder / "source.tmp", folder / "a-folder"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ReplaceFileWithCopy(c.source, c.target)) << c.what;
    EXPECT_EQ(ReadBytes(folder / "project.tdp"), "old");
    EXPECT_EQ(ReadBytes(folder / "plain"), "a file, not a folder");
    EXPECT_EQ(Tree(folder.Path()), (Names{"a-folder/", "plain", "project.tdp", "source.tmp"}));
}

} // namespace
