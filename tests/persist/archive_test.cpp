/*
 * Checks packing a folder with ZipFolder and unpacking an archive with ExtractZipFiles. Each test
 * gets a fresh root folder holding a staging folder to unpack into, a second folder that must stay
 * untouched, and a path for the archive. Archives to unpack mostly come from Python's zipfile, and
 * what ZipFolder writes is read back by Python and unzip, so neither side is judged only by its
 * own counterpart. Results are compared as a set of relative names, file bytes, permission modes
 * and the error messages caught by a LogCapture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

#include "persist/zip.h"
#include "testfiles.h"
#include "persist/scratch.h"

namespace {

using scratch::Exists;
using scratch::MakeZip;
using scratch::Mode;
using scratch::ReadBytes;
using scratch::Tree;
using scratch::WriteBytes;
using Names = std::set<std::string>;

class Archive : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so a test never sees the
        // folders below missing. It covers the whole fixture, even tests that make no archive with
        // Python.
        if (!scratch::HavePython())
            GTEST_SKIP() << "python3 with zipfile is needed to make archives as a standard tool does";
        mkdir(target.c_str(), 0700);
        mkdir(outside.c_str(), 0700);
    }

    // Must stay the first member: members are initialised in declaration order, and the three
    // paths below are built from it.
    scratch::Folder root;
    const std::string target = root / "staging";
    const std::string outside = root / "outside";
    const std::string zip = root / "project.tdp";
};

// --- Packing ---

TEST_F(Archive, PacksEveryFileUnderItsRelativeNameWithoutFolderEntries)
{
    const std::string folder = root / "pack";
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/sub").c_str(), 0700);
    const std::string big(20000, 'x'); // large enough to be deflated
    std::string binary;
    // Keeps the low byte of i * 7, so i = 37 (259) gives 3. As 7 and 256 share no factor, every
    // byte value turns up, zero bytes and those above 127 included.
    for (int i = 0; i < 3000; ++i) binary += static_cast<char>(i * 7);
    WriteBytes(folder + "/data.txt", big);
    // A hidden name and, next, a file without content: both are easily lost by a folder walk or a
    // copy loop.
    WriteBytes(folder + "/.hidden", "h");
    WriteBytes(folder + "/empty", "");
    WriteBytes(folder + "/sub/image.png", binary);

    ASSERT_TRUE(ZipFolder(zip, folder + "/"));

    // What standard tools make of it: these names, no directory entry, sound checksums.
    const std::string listing =
        scratch::Run("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                     "print(z.testzip()); [print(i.filename, i.is_dir()) for i in z.infolist()]\" '" +
                     zip + "'");
    std::istringstream lines(listing);
    std::string bad;
    // The first line is testzip()'s answer: None when every checksum matches, else the name of the
    // first bad entry.
    std::getline(lines, bad);
    EXPECT_EQ(bad, "None");
    Names names;
    for (std::string line; std::getline(lines, line);) {
        // " False" is six characters, so "sub/image.png False" leaves "sub/image.png". A folder
        // entry would print "sub/ True", whose last six characters differ.
        EXPECT_EQ(line.substr(line.size() - 6), " False") << line;
        names.insert(line.substr(0, line.size() - 6));
    }
    // Compared as a set, because the order of the entries is no part of what is checked.
    EXPECT_EQ(names, (Names{"data.txt", ".hidden", "empty", "sub/image.png"}));
    // Starts at a failing value, so a status that is never filled in cannot pass for success.
    int status = -1;
    scratch::Run("unzip -tq '" + zip + "' >/dev/null 2>&1", &status);
    EXPECT_EQ(status, 0);

    LogCapture errors;
    ASSERT_TRUE(ExtractZipFiles(zip, target));
    EXPECT_TRUE(errors.errors.empty());
    // Tree marks folders with a trailing slash. "sub/" appears although the archive has no entry
    // for it, so unpacking has to make parent folders from the file names.
    EXPECT_EQ(Tree(target), (Names{"data.txt", ".hidden", "empty", "sub/", "sub/image.png"}));
    EXPECT_EQ(ReadBytes(target + "/data.txt"), big);
    EXPECT_EQ(ReadBytes(target + "/sub/image.png"), binary);
    EXPECT_EQ(ReadBytes(target + "/empty"), "");
}

TEST_F(Archive, PackingFailsWhenTheArchiveCannotBeMadeComplete)
{
    const std::string folder = root / "pack";
    mkdir(folder.c_str(), 0700);
    // Gives the first case a sound folder to pack, so that only its archive path can make it fail.
    WriteBytes(folder + "/data.txt", "0\n");
    WriteBytes(root / "plain", "a file, not a folder");

    struct Case {
        const char* what;
        std::string zipPath, folder;
    } cases[] = {
        {"archive in a folder that is a regular file", root / "plain/project.tdp", folder + "/"},
        {"folder that does not exist", zip, root / "missing/"},
    };
    for (const Case& c : cases) EXPECT_FALSE(ZipFolder(c.zipPath, c.folder)) << c.what;
}

// --- Unpacking archives that standard tools write ---

TEST_F(Archive, UnpacksWhatStandardToolsWrite)
{
    // The file in sub/deep comes before the entry "sub/", which therefore meets a folder that
    // already exists, and "sub/deep/" has no entry at all. The comments and the extra field must
    // be skipped without shifting the data that follows.
    ASSERT_TRUE(MakeZip(zip, R"(
z.comment = b'an archive comment'
z.writestr('sub/deep/late.txt', 'entries in any order: this one comes before its folders')
info = zipfile.ZipInfo('data.txt')
info.extra = b'\xfe\xca\x04\x00abcd'
info.comment = b'an entry comment'
info.compress_type = zipfile.ZIP_DEFLATED
z.writestr(info, 'd' * 10000)
z.writestr('calib.txt', 'stored\n', compress_type=zipfile.ZIP_STORED)
z.writestr('sub/', '')
z.writestr('folder/', '')
)"));
    LogCapture errors;
    EXPECT_TRUE(ExtractZipFiles(zip, target));
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(Tree(target), (Names{"calib.txt", "data.txt", "folder/", "sub/", "sub/deep/", "sub/deep/late.txt"}));
    EXPECT_EQ(ReadBytes(target + "/data.txt"), std::string(10000, 'd'));
    EXPECT_EQ(ReadBytes(target + "/calib.txt"), "stored\n");
    // Nothing we unpack is open to other users.
    for (const char* folder : {"folder", "sub", "sub/deep"}) EXPECT_EQ(Mode(target + "/" + folder), 0700) << folder;
    EXPECT_EQ(Mode(target + "/data.txt"), 0600);
}

TEST_F(Archive, UnpackingReplacesAnExistingFile)
{
    // The old content is longer than the new: without truncation "new" would be followed by 497
    // leftover characters.
    WriteBytes(target + "/data.txt", std::string(500, 'o'));
    ASSERT_TRUE(MakeZip(zip, "z.writestr('data.txt', 'new')"));
    EXPECT_TRUE(ExtractZipFiles(zip, target));
    EXPECT_EQ(ReadBytes(target + "/data.txt"), "new");
}

// --- Hostile and damaged archives ---

struct HostileCase {
    // Also becomes the test's name, so it must stay distinct after the characters other than
    // letters and digits are replaced.
    const char* what;
    // Python that fills `z`; `outside` names a folder nothing may reach.
    const char* body;
    // Everything expected in the staging folder afterwards, including the good entries that came
    // before the bad one.
    Names unpacked;
    // The one message, with {target} and {zip} standing for the paths; empty for none.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HostileCase. It makes a failure show the label instead of the raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.what;
}

class HostileArchive : public Archive, public testing::WithParamInterface<HostileCase>
{ };

// Replaces every occurrence of key. The search restarts at the beginning after each replacement,
// so value must not contain key, or the loop would not end.
std::string Expand(std::string text, const std::string& key, const std::string& value)
{
    for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

TEST_P(HostileArchive, StopsAtTheFirstBadEntryAndWritesNothingOutside)
{
    const HostileCase& c = GetParam();
    ASSERT_TRUE(MakeZip(zip, c.body, outside)) << c.body;
    // Taken after the archive is made, so that the archive itself is in both snapshots and only
    // the unpacking can make a difference.
    const Names before = Tree(root.Path());

    LogCapture errors;
    const bool result = ExtractZipFiles(zip, target);

    // An empty message stands for an archive that must unpack successfully.
    EXPECT_EQ(result, c.message.empty());
    EXPECT_EQ(Tree(target), c.unpacked);
    if (c.message.empty()) {
        EXPECT_TRUE(errors.errors.empty());
    } else {
        ASSERT_EQ(errors.errors.size(), 1u) << (errors.errors.empty() ? "" : errors.errors[0]);
        // The message gives an absolute entry name without its leading slash, hence substr(1):
        // "/tmp/r/outside" is expected as "tmp/r/outside".
        EXPECT_EQ(errors.errors[0],
                  Expand(Expand(Expand(c.message, "{target}", target), "{outside}", outside.substr(1)), "{zip}", zip));
    }
    // Outside the staging folder the tree is as before: nothing escaped.
    Names after = Tree(root.Path());
    // rfind with position 0 tests for a prefix. The slash in it drops "staging/" and all below it
    // but keeps a sibling such as "staging-2". erase returns the next iterator, which keeps the
    // loop valid.
    for (auto it = after.begin(); it != after.end();)
        it = it->rfind("staging/", 0) == 0 ? after.erase(it) : std::next(it);
    Names expectedOutside = before;
    for (auto it = expectedOutside.begin(); it != expectedOutside.end();)
        it = it->rfind("staging/", 0) == 0 ? expectedOutside.erase(it) : std::next(it);
    EXPECT_EQ(after, expectedOutside);
}

// In most cases a good calib.txt comes first, to show that earlier entries stay; "leading .." also
// has a good entry after the bad one, to show that unpacking stops there. The reported name can
// differ from the stored one: './../escape.txt' is reported as '../escape.txt'.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileArchive,
    testing::Values(
        HostileCase{"folder entry",
                    "z.writestr('calib.txt', 'c')\nz.writestr('pics/', '')\nz.writestr('pics/image.png', 'p')",
                    {"calib.txt", "pics/", "pics/image.png"},
                    ""},
        HostileCase{"leading ..",
                    "z.writestr('calib.txt', 'c')\nz.writestr('../escape.txt', 'x')\nz.writestr('data.txt', 'd')",
                    {"calib.txt"},
                    "Can not create file '../escape.txt' from '{zip}'."},
        HostileCase{".. inside the name",
                    "z.writestr('calib.txt', 'c')\nz.writestr('a/../../escape.txt', 'x')",
                    {"calib.txt"},
                    "Can not create file 'a/../../escape.txt' from '{zip}'."},
        HostileCase{"./.. at the start",
                    "z.writestr('calib.txt', 'c')\nz.writestr('./../escape.txt', 'x')",
                    {"calib.txt"},
                    "Can not create file '../escape.txt' from '{zip}'."},
        HostileCase{"a name that is only ..",
                    "z.writestr('calib.txt', 'c')\nz.writestr('..', 'x')",
                    {"calib.txt"},
                    "Can not create a file from '{zip}': one of its entries has no usable name."},
        HostileCase{"absolute name",
                    "z.writestr('calib.txt', 'c')\nz.writestr(outside + '/abs.txt', 'x')",
                    {"calib.txt"},
                    "Can not create file '{outside}/abs.txt' from '{zip}'."},
        HostileCase{"a file where a folder is needed",
                    "z.writestr('calib.txt', 'c')\nz.writestr('calib.txt/x', 'x')",
                    {"calib.txt"},
                    "Can not create file 'calib.txt/x' from '{zip}'."},
        HostileCase{"entry in a method the reader lacks",
                    "z.writestr('calib.txt', 'c')\nz.writestr('data.txt', 'd' * 100, compress_type=zipfile.ZIP_BZIP2)",
                    {"calib.txt"},
                    "Can not read zip entry 'data.txt'."}),
    [](const testing::TestParamInfo<HostileCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "leading .." becomes
        // "leading___". The cast is needed because isalnum is undefined for negative char values.
        for (const char* p = info.param.what; *p; ++p) name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Files that are no sound zip archive: damaged ones, foreign ones, missing ones.
TEST_F(Archive, DamagedOrForeignFilesAreReportedAndUnpackNothingBadly)
{
    ASSERT_TRUE(MakeZip(zip, "z.writestr('calib.txt', 'c')\nz.writestr('data.txt', 'd' * 3000)"));
    // The first half of these bytes serves as the truncated case: it lacks the central directory,
    // which a zip keeps at its end.
    const std::string sound = ReadBytes(zip);
    // Changing the single data byte at offset 39 turns 'c' (0x63) into '6' (0x36). Header, name
    // and sizes stay intact, so only the checksum can reveal it.
    std::string badChecksum = sound;
    // The stored data of the first entry follows its 30-byte header and 9-byte name.
    badChecksum[30 + 9] ^= 0x55;

    mkdir((root / "a-folder").c_str(), 0700);
    struct Case {
        const char* what;
        std::string path;
        std::string bytes; // written to path unless path is the folder or missing file
        // Empty in every case: even the entry with the bad checksum must not be left behind.
        Names unpacked;
        std::string message;
    } cases[] = {
        {"not a zip at all", root / "text.tdp", "0\nthis is a text file, not an archive\n", {}, ""},
        {"empty file", root / "empty.tdp", "", {}, ""},
        {"truncated zip", root / "truncated.tdp", sound.substr(0, sound.size() / 2), {}, ""},
        {"damaged data", root / "crc.tdp", badChecksum, {}, "Can not read zip entry 'calib.txt'."},
        {"missing file", root / "missing.tdp", "", {}, ""},
        {"a folder", root / "a-folder", "", {}, ""},
    };
    for (Case& c : cases) {
        // Here an empty message means the common one, that the file cannot be opened, and not
        // success as in HostileCase.
        if (c.message.empty())
            c.message = "Can not open file '" + c.path + "'.";
        if (c.path.find("missing") == std::string::npos && c.path.find("a-folder") == std::string::npos)
            WriteBytes(c.path, c.bytes);
        // A folder for each case, so that leftovers of one cannot show up in the next.
        const std::string into = root / (std::string("into-") + c.what);
        mkdir(into.c_str(), 0700);

        LogCapture errors;
        EXPECT_FALSE(ExtractZipFiles(c.path, into)) << c.what;
        EXPECT_EQ(Tree(into), c.unpacked) << c.what;
        ASSERT_EQ(errors.errors.size(), 1u) << c.what;
        EXPECT_EQ(errors.errors[0], c.message) << c.what;
    }
}

// Links planted below the target folder are never followed, for files and for folders.
TEST_F(Archive, NeverWritesThroughALinkBelowTheTarget)
{
    const std::string victim = outside + "/victim.txt";
    WriteBytes(victim, "keep me");
    // Asserted, because without the planted links the cases below would prove nothing.
    ASSERT_EQ(symlink(victim.c_str(), (target + "/data.txt").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (target + "/pics").c_str()), 0);
    // Nobody reads from this pipe, so an ordinary blocking open for writing would hang the test
    // instead of failing.
    ASSERT_EQ(mkfifo((target + "/calib.txt").c_str(), 0600), 0);

    struct Case {
        const char* what;
        const char* body;
        const char* refused;
    } cases[] = {
        {"file entry onto a link to a file", "z.writestr('data.txt', 'evil')", "data.txt"},
        {"file entry below a link to a folder", "z.writestr('pics/image.png', 'evil')", "pics/image.png"},
        {"folder entry onto a link to a folder", "z.writestr('pics/', '')", "pics/"},
        {"file entry onto a named pipe", "z.writestr('calib.txt', 'evil')", "calib.txt"},
    };
    for (const Case& c : cases) {
        // The staging folder is shared by all rounds, so a refused entry must also leave the
        // planted links and the pipe in place for the later ones.
        ASSERT_TRUE(MakeZip(zip, c.body)) << c.what;
        LogCapture errors;
        EXPECT_FALSE(ExtractZipFiles(zip, target)) << c.what;
        ASSERT_EQ(errors.errors.size(), 1u) << c.what;
        EXPECT_EQ(errors.errors[0], "Can not create file '" + std::string(c.refused) + "' from '" + zip + "'.")
            << c.what;
        EXPECT_EQ(ReadBytes(victim), "keep me") << c.what;
        // Catches a new file made through the "pics" link, which the victim's content would not
        // show.
        EXPECT_EQ(Tree(outside), (Names{"victim.txt"})) << c.what;
    }
}

TEST_F(Archive, MakesAMissingTargetFolderPrivate)
{
    ASSERT_TRUE(MakeZip(zip, "z.writestr('data.txt', 'd')"));
    // Neither "fresh" nor "staging" exists yet, so both levels have to be made; the mode is
    // checked on the inner one.
    const std::string fresh = root / "fresh/staging";
    EXPECT_TRUE(ExtractZipFiles(zip, fresh));
    EXPECT_EQ(Mode(fresh), 0700);
    EXPECT_EQ(ReadBytes(fresh + "/data.txt"), "d");
}

} // namespace
