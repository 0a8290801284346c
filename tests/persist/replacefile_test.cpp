/*
 * Checks that a file is replaced as a whole or not at all, first through ReplaceFileWithCopy
 * alone, then through five writers held to the same rules. The kWriters table wraps each writer in
 * one signature that returns success and passes back a message, and the Writers fixture runs each
 * TEST_P once per table row. Every test works in a scratch folder of its own, where comparing Tree
 * with an exact set of names also catches a leftover helper file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "exportcharts.h"
#include "persist/replacefile.h"
#include "persist/scratch.h"
#include "persist/textformats.h"
#include "testfiles.h"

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
    // The NUL exposes a step that handles the content as a C string: such a copy would end after
    // 12345 bytes.
    bytes[12345] = '\0';
    WriteBytes(source, bytes);
    WriteBytes(target, "old bytes, longer than nothing");
    chmod(target.c_str(), 0640);

    ASSERT_TRUE(ReplaceFileWithCopy(source, target));
    EXPECT_EQ(ReadBytes(target), bytes);
    EXPECT_EQ(Mode(target), 0640);
    EXPECT_EQ(ReadBytes(source), bytes);                                  // the source stays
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
    // readlink writes no terminator, so the buffer is zeroed and its last byte held back. It fails
    // on a regular file, so a positive length also proves that the link was not replaced by one.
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

    struct Case {
        const char* what;
        std::string source, target;
    } cases[] = {
        {"missing source", folder / "missing.tmp", folder / "project.tdp"},
        {"target below a regular file", folder / "source.tmp", folder / "plain/project.tdp"},
        {"target is a folder", folder / "source.tmp", folder / "a-folder"},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReplaceFileWithCopy(c.source, c.target)) << c.what;
    // Only the missing-source case has this file as its target, so it would catch a copy that
    // truncates the target before it opens the source.
    EXPECT_EQ(ReadBytes(folder / "project.tdp"), "old");
    EXPECT_EQ(ReadBytes(folder / "plain"), "a file, not a folder");
    EXPECT_EQ(Tree(folder.Path()), (Names{"a-folder/", "plain", "project.tdp", "source.tmp"}));
}

// --- Every writer treats a target alike ---

// Each writer puts "new\n"-like bytes at a path and says whether it did; the message of a
// refusal is logged (the file writers) or handed back (the copy).
struct Writer {
    const char* what;
    bool (*write)(const std::string& path, std::string* message);
    std::string bytes; // what a successful write leaves
};

// googletest finds this overload through the namespace of Writer and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const Writer& w, std::ostream* os)
{
    *os << w.what;
}

// The write runs while the argument ok is evaluated, so it is over before log.errors is read here.
// If nothing was logged, message keeps its value.
bool Logged(bool ok, const LogCapture& log, std::string* message)
{
    if (!log.errors.empty())
        *message = log.errors[0];
    return ok;
}

// The expected bytes in kWriters are spelled out from this package, so the two must change
// together: the point (1, 2) appears as 1.0000000000 and 2.0000000000 in the data file and, at one
// decimal, as 1.0 and 2.0 in the export.
DataPackage OnePackage()
{
    DataPackage package;
    package.name = "P";
    package.groupColour = *wxBLACK;
    package.markerColour = *wxBLACK;
    package.screenPoints = package.realPoints = {wxRealPoint(1, 2)};
    return package;
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in Writer.
const Writer kWriters[] = {
    {"ReplaceFileWithCopy",
     [](const std::string& path, std::string* message) {
         // The source gets a folder of its own, so that the Tree checks see only what the writer
         // leaves beside the target.
         scratch::Folder sources;
         const std::string source = sources / "source.tmp";
         WriteBytes(source, "new\n");
         wxString error;
         const bool ok = ReplaceFileWithCopy(source, path, &error);
         *message = error.ToStdString();
         return ok;
     },
     "new\n"},
    {"WriteTextLines",
     [](const std::string& path, std::string* message) {
         LogCapture log;
         return Logged(WriteTextLines(path, {"new"}), log, message);
     },
     "new\n"},
    {"WriteFileBytes",
     [](const std::string& path, std::string* message) {
         LogCapture log;
         return Logged(WriteFileBytes(path, "new\n", 4), log, message);
     },
     "new\n"},
    {"WriteDataFileText",
     [](const std::string& path, std::string* message) {
         LogCapture log;
         return Logged(WriteDataFileText(path, {OnePackage()}), log, message);
     },
     "1\nP\n0\n0\nrgb(0, 0, 0)\nrgb(0, 0, 0)\n1\n1.0000000000\t2.0000000000\n\n"},
    {"WriteExportTab",
     [](const std::string& path, std::string* message) {
         LogCapture log;
         return Logged(exportcharts::WriteTabExport(path, {OnePackage()}, 1), log, message);
     },
     "P\n1.0\t2.0\n\n"},
};

class Writers : public testing::TestWithParam<Writer>
{
protected:
    bool Write(const std::string& path, std::string* message = nullptr)
    {
        // The copy's entry stores through message without a null check, so a caller that wants no
        // message gets a throwaway string.
        std::string ignored;
        return GetParam().write(path, message ? message : &ignored);
    }
    scratch::Folder folder;
};

// A read-only file is the user's: it is refused with a message that names it, and stays as it
// was (a program run as root would otherwise replace it).
TEST_P(Writers, RefuseAReadOnlyTarget)
{
    const std::string target = folder / "project.tdp";
    WriteBytes(target, "old");
    chmod(target.c_str(), 0444);
    std::string message;
    EXPECT_FALSE(Write(target, &message));
    EXPECT_EQ(message, "Cannot write \"" + target + "\": the file is read-only.");
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(Mode(target), 0444);
    EXPECT_EQ(Tree(folder.Path()), (Names{"project.tdp"}));

    // Through a link, the same.
    ASSERT_EQ(symlink("project.tdp", (folder / "link.tdp").c_str()), 0);
    EXPECT_FALSE(Write(folder / "link.tdp"));
    EXPECT_EQ(ReadBytes(target), "old");
}

// A link is followed to the file it points to, through a chain and when it dangles; the links
// stay links and the file keeps its permissions.
TEST_P(Writers, ReplaceTheFileALinkPointsTo)
{
    mkdir((folder / "real").c_str(), 0700);
    WriteBytes(folder / "real/notes.txt", "old");
    chmod((folder / "real/notes.txt").c_str(), 0640);
    // Link texts are relative to the folder of the link: chain leads to first, first to
    // real/notes.txt, and dangling to a name that does not exist yet in a folder that does.
    ASSERT_EQ(symlink("real/notes.txt", (folder / "first").c_str()), 0);
    ASSERT_EQ(symlink("first", (folder / "chain").c_str()), 0);
    ASSERT_EQ(symlink("real/missing.txt", (folder / "dangling").c_str()), 0);

    ASSERT_TRUE(Write(folder / "chain"));
    EXPECT_EQ(ReadBytes(folder / "real/notes.txt"), GetParam().bytes);
    EXPECT_EQ(Mode(folder / "real/notes.txt"), 0640);
    ASSERT_TRUE(Write(folder / "dangling"));
    EXPECT_EQ(ReadBytes(folder / "real/missing.txt"), GetParam().bytes);
    for (const char* link : {"first", "chain", "dangling"}) {
        struct stat info;
        // lstat looks at the link itself; stat would follow it and report the regular file behind
        // it.
        ASSERT_EQ(lstat((folder / link).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
    }
    EXPECT_EQ(Tree(folder.Path()),
              (Names{"chain", "dangling", "first", "real/", "real/missing.txt", "real/notes.txt"}));
}

// A file name as long as the file system allows (255 bytes) still saves: the hidden copy beside
// it has a short name of its own.
TEST_P(Writers, SaveUnderTheLongestName)
{
    // 240 and 248 leave room for 15 and 7 more bytes, 255 for none, so a helper name made by
    // lengthening the target's would fail at some of these.
    for (size_t length : {240u, 248u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".tdp";
        const std::string target = folder / name;
        WriteBytes(target, "old");
        // WriteBytes reports no failure, so this shows that the file system took the name before
        // the writer is judged.
        ASSERT_EQ(ReadBytes(target), "old") << length;
        std::string message;
        EXPECT_TRUE(Write(target, &message)) << length << ": " << message;
        EXPECT_EQ(ReadBytes(target), GetParam().bytes) << length;
        // Dropping the first letter gives a name one byte shorter that is not there yet, so
        // creating is tested as well as replacing.
        EXPECT_TRUE(Write(folder / name.substr(1))) << "a new file, " << length - 1;
        EXPECT_EQ(Tree(folder.Path()), (Names{name, name.substr(1)}));
        // The three lengths share one folder, and the Tree check expects only the current pair of
        // names.
        unlink(target.c_str());
        unlink((folder / name.substr(1)).c_str());
    }
}

// The writer's name becomes the test's suffix, so it must be unique in the table and hold only
// characters googletest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(All, Writers, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<Writer>& info) { return std::string(info.param.what); });

} // namespace
