// What a data file may make the program hold: points, packages and names are bounded, and a
// file beyond the bounds is refused before the program allocates for it. Names are kept to one
// line and a thousand characters when read and when written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/colour.h>
#include <wx/log.h>

#include "exportcharts.h"
#include "persist/scratch.h"
#include "persist/textformats.h"
#include "testfiles.h"

namespace {

// A data file of one package with `lines` point lines of "0", its count claiming as many.
std::string PointFlood(size_t lines)
{
    std::string file = "1\nflood\n0\n0\nred\nred\n" + std::to_string(lines) + "\n";
    file.reserve(file.size() + 2 * lines + 1);
    for (size_t i = 0; i < lines; ++i) file += "0\n";
    return file + "\n";
}

std::string Package(const std::string& name, size_t points)
{
    std::string text = name + "\n0\n0\nred\nred\n" + std::to_string(points) + "\n";
    for (size_t i = 0; i < points; ++i) text += "1\t2\n";
    return text + "\n";
}

// The fault as found: a hundred million point lines, which compress to a small project, once
// grew to 13 GB. Read in a child process whose address space is held to a gigabyte more than it
// has: the file (200 MB) fits, the points it claims (3.2 GB) would not. The child exits 0 when
// the file was refused with its message and nothing was read.
TEST(DataFileBounds, AHundredMillionPointLinesAreRefusedWithoutAllocatingThem)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string file = PointFlood(100000000);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t room = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t(1) << 30);
        const rlimit limit{room, room};
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        int code = 1;
        try {
            LogCapture log;
            const std::vector<DataPackage> packages = ParseDataFileBytes(file.data(), file.size());
            if (packages.empty() && log.errors.size() == 1 &&
                log.errors[0] == "The data file holds more than 10000000 points, more than Tolvek Digitizer reads.")
                code = 0;
        } catch (...) {
            code = 2;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused as it should be, 2: out of memory, 3: no limit set";
}

// The bounds, at the line: the most a file may hold is read, one more is refused whole, by
// every reader alike.
struct BoundCase {
    const char* what;
    std::string (*make)(bool beyond);
    const char* message; // empty when the file is read
};

void PrintTo(const BoundCase& c, std::ostream* os)
{
    *os << c.what;
}

class DataFileBoundsAtTheLine : public testing::TestWithParam<BoundCase>
{ };

std::string Packages(bool beyond)
{
    const size_t count = kMaxDataPackages + (beyond ? 1 : 0);
    std::string file = std::to_string(count) + "\n";
    for (size_t i = 0; i < count; ++i) file += "p\n0\n0\n\n\n0\n\n";
    return file;
}

std::string PointsOverTwoPackages(bool beyond)
{
    const size_t half = kMaxDataPoints / 2;
    std::string file = "2\n" + Package("a", half);
    return file + Package("b", half + (beyond ? 1 : 0));
}

TEST_P(DataFileBoundsAtTheLine, ReadTheMostAndRefuseOneMore)
{
    const BoundCase& c = GetParam();
    scratch::Folder folder;
    for (bool beyond : {false, true}) {
        const std::string file = c.make(beyond);
        {
            LogCapture log;
            const std::vector<DataPackage> packages = ParseDataFileBytes(file.data(), file.size());
            EXPECT_EQ(packages.empty(), beyond) << c.what;
            EXPECT_EQ(log.errors, beyond ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        }
        scratch::WriteBytes(folder / "data.txt", file);
        LogCapture log;
        std::vector<DataPackage> packages(1);
        EXPECT_EQ(ReadDataFileText(folder / "data.txt", packages), !beyond) << c.what;
        EXPECT_EQ(packages.empty(), beyond);
        EXPECT_EQ(log.errors, beyond ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataFileBoundsAtTheLine,
    testing::Values(BoundCase{"packages", Packages,
                              "The data file holds more than 100000 packages, more than Tolvek Digitizer reads."},
                    BoundCase{"points of all packages together", PointsOverTwoPackages,
                              "The data file holds more than 10000000 points, more than Tolvek Digitizer reads."}),
    [](const testing::TestParamInfo<BoundCase>& info) {
        return std::string(info.param.what[0] == 'p' && info.param.what[1] == 'a' ? "Packages" : "Points");
    });

// The line-list reader refuses as the fast one does (a smaller file: its lines cost more).
TEST(DataFileBounds, TheLineListReaderRefusesAlike)
{
    const std::string file = Packages(true);
    LogCapture log;
    EXPECT_TRUE(ParseDataFile(DecodeTextLines(file.data(), file.size())).empty());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("more than 100000 packages"), std::string::npos);
}

// What the writer writes the readers read: packages beyond the bounds are refused before a byte
// is written, and the file that was there stays. Once twelve extractions of a million points
// each were saved without a word and the project lost all its points on reopening.
TEST(DataFileBounds, TheWriterRefusesWhatTheReadersWouldRefuse)
{
    scratch::Folder folder;
    const std::string path = folder / "data.txt";
    const std::string old = "1\nkept\n0\n0\nred\nred\n0\n\n";
    struct Case {
        const char* what;
        size_t packages, points; // the points in the last package
        bool written;
    } cases[] = {
        {"the most packages", kMaxDataPackages, 0, true},
        {"one package more", kMaxDataPackages + 1, 0, false},
        {"one point more", 2, kMaxDataPoints + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch::WriteBytes(path, old);
        std::vector<DataPackage> packages(c.packages);
        packages.back().screenPoints.assign(c.points, wxRealPoint(1, 2));
        LogCapture log;
        EXPECT_EQ(WriteDataFileText(path, packages), c.written);
        EXPECT_EQ(log.errors.empty(), c.written);
        if (c.written) {
            std::vector<DataPackage> read;
            EXPECT_TRUE(ReadDataFileText(path, read));
            EXPECT_EQ(read.size(), c.packages);
        } else {
            EXPECT_EQ(scratch::ReadBytes(path), old);
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0].rfind("The project holds ", 0), 0u) << log.errors[0];
        }
    }
}

// --- Names ---

struct NameCase {
    const char* what;
    wxString name;
    wxString clean;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.what;
}

class CleanNames : public testing::TestWithParam<NameCase>
{ };

TEST_P(CleanNames, AreOneLineOfAThousandCharactersAtMost)
{
    EXPECT_EQ(CleanPackageName(GetParam().name), GetParam().clean);
    EXPECT_EQ(CleanPackageName(GetParam().clean), GetParam().clean);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CleanNames,
    testing::Values(NameCase{"Plain", "Package-1", "Package-1"}, NameCase{"Empty", "", ""},
                    NameCase{"LineFeed", "Line\nbreak", "Line break"}, NameCase{"CrLf", "a\r\nb", "a  b"},
                    NameCase{"LoneCr", "\ra\r", " a "}, NameCase{"TabStays", "a\tb", "a\tb"},
                    NameCase{"VerticalTabAndFormFeed", "a\vb\fc", "a b c"},
                    NameCase{"UnicodeSeparators", wxString(L"a\u2028b\u2029c\u0085d"), "a b c d"},
                    NameCase{"BeyondAscii", wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC"),
                             wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC")},
                    NameCase{"AtTheLimit", wxString('n', 1000), wxString('n', 1000)},
                    NameCase{"Clipped", wxString('n', 1001), wxString('n', 1000)},
                    NameCase{"ClippedAndCleaned", "\n" + wxString(L'\u00e9', 5000), " " + wxString(L'\u00e9', 999)}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.what); });

// A name with a line break once took two lines of the file: every line after it shifted and the
// points were lost on reopening. Each writer keeps it to one line, and the file reads back whole.
TEST(DataFileNames, WithALineBreakAreWrittenOnOneLine)
{
    DataPackage package;
    package.name = "first line\nsecond line\r\nthird";
    package.groupColour = wxColour(1, 2, 3);
    package.markerColour = wxColour(4, 5, 6);
    package.screenPoints = package.realPoints = {wxRealPoint(1, 2), wxRealPoint(3, 4)};
    const std::vector<DataPackage> packages{package, package};
    const std::string expected = "2\n"
                                 "first line second line  third\n0\n0\nrgb(1, 2, 3)\nrgb(4, 5, 6)\n2\n"
                                 "1.0000000000\t2.0000000000\n3.0000000000\t4.0000000000\n\n"
                                 "first line second line  third\n0\n0\nrgb(1, 2, 3)\nrgb(4, 5, 6)\n2\n"
                                 "1.0000000000\t2.0000000000\n3.0000000000\t4.0000000000\n\n";
    scratch::Folder folder;
    ASSERT_TRUE(WriteDataFileText(folder / "fast.txt", packages));
    EXPECT_EQ(scratch::ReadBytes(folder / "fast.txt"), expected);
    ASSERT_TRUE(WriteTextLines(folder / "lines.txt", FormatDataFile(packages)));
    EXPECT_EQ(scratch::ReadBytes(folder / "lines.txt"), expected);
    ASSERT_TRUE(exportcharts::WriteTabExport(folder / "export.txt", packages, 0));
    EXPECT_EQ(scratch::ReadBytes(folder / "export.txt"), "first line second line  third\n1\t2\n3\t4\n\n"
                                                         "first line second line  third\n1\t2\n3\t4\n\n");

    std::vector<DataPackage> read;
    ASSERT_TRUE(ReadDataFileText(folder / "fast.txt", read));
    ASSERT_EQ(read.size(), 2u);
    for (const DataPackage& p : read) {
        EXPECT_EQ(p.name, "first line second line  third");
        EXPECT_EQ(p.screenPoints, package.screenPoints);
    }
}

// A name of 60 MB (a small project, compressed) is read as its first thousand characters, by
// every reader, in time linear in the file: a second or so for the three readers together in
// an optimised build, where a reader that went over the name again and again would take hours.
TEST(DataFileNames, ASixtyMegabyteNameIsClippedQuickly)
{
    scratch::Folder folder;
    for (const char* unit : {"n", "\xC3\xA9"}) {
        const size_t units = 60000000 / std::strlen(unit);
        std::string file = "2\n";
        file.reserve(60000000 + 200);
        for (size_t i = 0; i < units; ++i) file += unit;
        file += "\n0\n0\nred\nred\n1\n5\t6\n\n" + Package("after", 1);
        const wxString clipped(wxString::FromUTF8(unit)[0], 1000);
        scratch::WriteBytes(folder / "data.txt", file);

        const auto start = std::chrono::steady_clock::now();
        const std::vector<DataPackage> fast = ParseDataFileBytes(file.data(), file.size());
        std::vector<DataPackage> fromFile;
        ASSERT_TRUE(ReadDataFileText(folder / "data.txt", fromFile));
        const std::vector<DataPackage> listed = ParseDataFile(DecodeTextLines(file.data(), file.size()));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        for (const std::vector<DataPackage>* packages :
             std::initializer_list<const std::vector<DataPackage>*>{&fast, &fromFile, &listed}) {
            ASSERT_EQ(packages->size(), 2u);
            EXPECT_EQ((*packages)[0].name.length(), kMaxPackageNameLength);
            EXPECT_EQ((*packages)[0].name, clipped);
            EXPECT_EQ((*packages)[0].screenPoints, std::vector<wxRealPoint>{wxRealPoint(5, 6)});
            EXPECT_EQ((*packages)[1].name, "after");
        }
        EXPECT_LT(seconds, 10.0) << "three readings of a 60-MB name";
    }
}

} // namespace
