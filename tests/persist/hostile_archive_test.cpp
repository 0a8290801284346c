// Archives that unpack to far more than a project: a zip bomb and a flood of entries. The
// archives are made by python3's zipfile module, as a standard tool makes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include <wx/log.h>
#include <wx/utils.h>

#include "persist/unpacklimits.h"
#include "testfiles.h"
#include "persist/zip.h"
#include "persist/scratch.h"

namespace {

using scratch::Exists;
using scratch::MakeZip;
using scratch::ReadBytes;
using scratch::Tree;

class ArchiveLimits : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!scratch::HavePython())
            GTEST_SKIP() << "python3 with zipfile is needed to make archives as a standard tool does";
        mkdir(target.c_str(), 0700);
    }

    bool Extract(const ExtractLimits& limits) { return ExtractZipFiles(zip, target, limits); }

    scratch::Folder root;
    const std::string target = root / "staging";
    const std::string zip = root / "hostile.tdp";
};

TEST_F(ArchiveLimits, ABombStopsAtTheLimitAndKeepsWhatCameBefore)
{
    // 8 MB of zeros deflate to a few kilobytes.
    ASSERT_TRUE(MakeZip(zip, "z.writestr('calib.txt', '0\\n0\\n2\\n0\\n0\\n0\\n', zipfile.ZIP_DEFLATED)\n"
                             "z.writestr('data.txt', '0\\n', zipfile.ZIP_DEFLATED)\n"
                             "z.writestr('image.png', b'\\0' * 8000000, zipfile.ZIP_DEFLATED)\n"
                             "z.writestr('after.txt', 'never reached')\n"));
    struct stat info;
    ASSERT_EQ(stat(zip.c_str(), &info), 0);
    ASSERT_LT(info.st_size, 20000) << "the bomb is meant to be small";

    LogCapture errors;
    EXPECT_FALSE(Extract(ExtractLimits{1000000, 10000}));
    ASSERT_EQ(errors.errors.size(), 1u);
    const std::string& message = errors.errors[0];
    EXPECT_NE(message.find("Unpacking '" + zip + "' stopped at 'image.png'"), std::string::npos) << message;
    EXPECT_NE(message.find("more than 1 MB"), std::string::npos) << message;

    // The entry being written is gone, the ones before it stay whole, nothing after it comes.
    EXPECT_EQ(Tree(target), (std::set<std::string>{"calib.txt", "data.txt"}));
    EXPECT_EQ(ReadBytes(target + "/data.txt"), "0\n");
}

TEST_F(ArchiveLimits, TheLimitCountsAllEntriesTogether)
{
    ASSERT_TRUE(MakeZip(zip, "for name in ('a.txt', 'b.txt', 'c.txt'):\n"
                             "    z.writestr(name, 'x' * 400000, zipfile.ZIP_DEFLATED)\n"));
    {
        LogCapture errors;
        EXPECT_FALSE(Extract(ExtractLimits{1000000, 10000}));
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors[0].find("stopped at 'c.txt'"), std::string::npos) << errors.errors[0];
    }
    EXPECT_EQ(Tree(target), (std::set<std::string>{"a.txt", "b.txt"}));

    // Exactly at the limit is still a project.
    LogCapture errors;
    EXPECT_TRUE(Extract(ExtractLimits{1200000, 10000}));
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(Tree(target), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(ReadBytes(target + "/c.txt"), std::string(400000, 'x'));
}

TEST_F(ArchiveLimits, AFloodOfEntriesStopsAtTenThousand)
{
    // A hundred thousand entries, with the limits the program uses.
    ASSERT_TRUE(MakeZip(zip, "for i in range(100000):\n"
                             "    z.writestr('f%06d' % i, '')\n"));
    LogCapture errors;
    EXPECT_FALSE(ExtractZipFiles(zip, target));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors[0].find("Unpacking '" + zip + "' stopped: the archive holds more than 10000 entries"),
              std::string::npos)
        << errors.errors[0];
    const std::set<std::string> unpacked = Tree(target);
    EXPECT_EQ(unpacked.size(), 10000u);
    EXPECT_TRUE(unpacked.count("f009999"));
    EXPECT_FALSE(unpacked.count("f010000"));
}

TEST_F(ArchiveLimits, FoldersCountAsEntries)
{
    ASSERT_TRUE(MakeZip(zip, "z.writestr('calib.txt', '0')\n"
                             "z.writestr('one/', '')\n"
                             "z.writestr('two/', '')\n"
                             "z.writestr('data.txt', '0')\n"));
    {
        LogCapture errors;
        EXPECT_FALSE(Extract(ExtractLimits{1000000, 3}));
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors[0].find("more than 3 entries"), std::string::npos) << errors.errors[0];
    }
    EXPECT_EQ(Tree(target), (std::set<std::string>{"calib.txt", "one/", "two/"}));
    EXPECT_TRUE(Extract(ExtractLimits{1000000, 4}));
}

// Found by the archive fuzzer: a NUL inside an entry name ("..<NUL><NUL><NUL><NUL>/up") passed the
// ".." check as one odd component and was created as "../up", beside the staging folder.
TEST_F(ArchiveLimits, ANulInsideANameCannotClimbOutOfTheTarget)
{
    ASSERT_TRUE(MakeZip(zip, "z.writestr('calib.txt', '0')\n"
                             "z.writestr('..@@@@/up', 'climbed out')\n"
                             "z.writestr('a/b@@@@/../../../up2', 'climbed out')\n"));
    std::string bytes = ReadBytes(zip);
    for (size_t at; (at = bytes.find("@@@@")) != std::string::npos;) bytes.replace(at, 4, std::string(4, '\0'));
    scratch::WriteBytes(zip, bytes);

    LogCapture errors;
    EXPECT_FALSE(Extract(ExtractLimits{1000000, 10000}));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors[0].find("Can not create file"), std::string::npos) << errors.errors[0];
    EXPECT_EQ(Tree(root.Path()), (std::set<std::string>{"hostile.tdp", "staging/", "staging/calib.txt"}));
}

// Limits on what an archive's names make, whatever its data: folders count as entries whether
// listed or made on the way to a file, the depth of folders and the length of all names together
// are bounded. Each case stops with its one message; what came before stays.
struct NameLimitCase {
    const char* what;
    const char* body; // Python that fills `z`
    ExtractLimits limits;
    std::set<std::string> unpacked;
    const char* message; // a part of the one message
    size_t count;        // when not 0, how many entries unpacked (instead of `unpacked`)
};

void PrintTo(const NameLimitCase& c, std::ostream* os)
{
    *os << c.what;
}

class ArchiveNameLimits : public ArchiveLimits, public testing::WithParamInterface<NameLimitCase>
{ };

TEST_P(ArchiveNameLimits, StopWithAMessageAndKeepWhatCameBefore)
{
    const NameLimitCase& c = GetParam();
    ASSERT_TRUE(MakeZip(zip, c.body)) << c.body;
    LogCapture errors;
    EXPECT_FALSE(Extract(c.limits));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors[0].find(c.message), std::string::npos) << errors.errors[0];
    if (c.count != 0)
        EXPECT_EQ(Tree(target).size(), c.count);
    else
        EXPECT_EQ(Tree(target), c.unpacked);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveNameLimits,
    testing::Values(NameLimitCase{"folders made for a file count",
                                  "z.writestr('calib.txt', '0')\nz.writestr('a/b/c/d/e.txt', '0')",
                                  ExtractLimits{1000000, 4},
                                  {"calib.txt", "a/", "a/b/"},
                                  "more than 4 entries",
                                  0},
                    NameLimitCase{"folders made for a folder count",
                                  "z.writestr('calib.txt', '0')\nz.writestr('a/b/c/d/', '')",
                                  ExtractLimits{1000000, 3},
                                  {"calib.txt", "a/"},
                                  "more than 3 entries",
                                  0},
                    NameLimitCase{"nested folder entries",
                                  "name = 'x/'\nfor i in range(200):\n    z.writestr(name, '')\n    name += 'd/'",
                                  ExtractLimits{1000000, 10000, 32},
                                  {},
                                  "its folders go more than 32 deep",
                                  32},
                    NameLimitCase{"names too long together",
                                  "for i in range(20):\n    z.writestr('%02d' % i + 'n' * 98, '')",
                                  ExtractLimits{1000000, 10000, 32, 1000},
                                  {},
                                  "the names of its entries are longer than 1000 bytes together",
                                  10}),
    [](const testing::TestParamInfo<NameLimitCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A nested folder tree as deep as the default allows unpacks; one folder deeper stops, and no
// folder of the deep entry is made.
TEST_F(ArchiveLimits, TheDefaultDepthHoldsThirtyTwoFolders)
{
    ASSERT_TRUE(MakeZip(zip, "z.writestr('d/' * 32 + 'ok.txt', 'x')\nz.writestr('e/' * 33 + 'deep.txt', 'x')"));
    LogCapture errors;
    EXPECT_FALSE(ExtractZipFiles(zip, target));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors[0].find("more than 32 deep"), std::string::npos) << errors.errors[0];
    std::string ok = target;
    for (int i = 0; i < 32; ++i) ok += "/d";
    EXPECT_EQ(ReadBytes(ok + "/ok.txt"), "x");
    EXPECT_FALSE(Exists(target + "/e"));
}

// Two entries of one name: a reader would get one of them by chance. The archive is damaged.
TEST_F(ArchiveLimits, TwoEntriesOfOneNameAreADamagedArchive)
{
    for (const char* second : {"data.txt", "./data.txt", "pics/"}) {
        const std::string body = std::string("import warnings\nwarnings.simplefilter('ignore')\n") +
                                 "z.writestr('calib.txt', '0')\nz.writestr('pics/', '')\n"
                                 "z.writestr('data.txt', '1\\nfirst\\n')\nz.writestr('" +
                                 second + "', '1\\nsecond\\n')";
        ASSERT_TRUE(MakeZip(zip, body)) << body;
        LogCapture errors;
        EXPECT_FALSE(Extract(ExtractLimits{1000000, 10000})) << second;
        ASSERT_EQ(errors.errors.size(), 1u) << second;
        EXPECT_EQ(errors.errors[0], "The archive '" + zip + "' is damaged: it holds '" +
                                        std::string(second == std::string("pics/") ? "pics/" : "data.txt") +
                                        "' twice.");
        EXPECT_EQ(ReadBytes(target + "/data.txt"), "1\nfirst\n") << second;
    }
}

TEST(DefaultExtractLimits, HoldTheLargestProjectAndStayWithinTheFreeSpace)
{
    // The largest square picture the canvas turns is 23168 pixels a side, 3 bytes a pixel raw;
    // its PNG is never larger. A project with it must unpack.
    EXPECT_GE(LargestPictureBytes(), 3ull * 23168 * 23168);
    const ExtractLimits limits = DefaultExtractLimits("/tmp");
    wxLongLong free;
    ASSERT_TRUE(wxGetDiskSpace("/tmp", nullptr, &free));
    EXPECT_LE(limits.maxBytes, std::uint64_t(free.GetValue()));
    EXPECT_EQ(limits.maxBytes,
              std::min<std::uint64_t>(4 * LargestPictureBytes(), std::uint64_t(free.GetValue()) / 10 * 9));
    EXPECT_EQ(limits.maxEntries, 10000u);
}

} // namespace
