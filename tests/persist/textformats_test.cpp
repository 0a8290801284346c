/*
 * Exercises the text formats for data packages and calibration settings: formatters turn objects
 * into lines, WriteTextLines puts lines on disk, ReadTextLines and DecodeTextLines turn bytes back
 * into lines, and the parsers rebuild the objects. Exact output is checked against literal bytes,
 * while the round trips feed formatted lines straight to the parser without a file. Table-driven
 * suites give damaged, short or oversized input, and pin down which values then result. Tests that
 * touch the disk work in a folder made anew for each test, and one of them changes process-wide
 * limits that it has to put back.
 */
#include "persist/textformats.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <wx/colour.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <climits>
#include <csignal>
#include <string>
#include <vector>

namespace {

// A fresh folder for the test's files, removed afterwards.
class FileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // CreateTempFileName creates an empty file to claim a unique name. That file has to go
        // before a folder can take the same path.
        m_dir = wxFileName::CreateTempFileName(wxStandardPaths::Get().GetTempDir() + "/tolvek-formats-");
        wxRemoveFile(m_dir);
        // If the folder can't be made, this fatal check also keeps the test body from running
        // against a path that isn't there.
        ASSERT_TRUE(wxFileName::Mkdir(m_dir, 0700));
    }
    // Removal is recursive, so tests can leave their files, and any temporary ones, where they
    // are.
    void TearDown() override { wxFileName::Rmdir(m_dir, wxPATH_RMDIR_RECURSIVE); }

    // Builds a path and creates nothing, so a name with a subfolder in it points into a folder
    // that doesn't exist.
    wxString File(const wxString& name) const { return m_dir + "/" + name; }

    wxString m_dir;
};

// Takes the texts as UTF-8 and keeps empty ones, since an empty line has a meaning of its own in
// these formats.
std::vector<wxString> Lines(std::initializer_list<const char*> texts)
{
    std::vector<wxString> lines;
    for (const char* text : texts) lines.push_back(wxString::FromUTF8(text));
    return lines;
}

// Without real points the package gets its screen points as real ones. The copy has to come from
// package.screenPoints, because the screen argument has already been moved from. The colours are
// fixed and differ from each other, so that swapping them would show in the output.
DataPackage Package(const wxString& name, std::vector<wxRealPoint> screen, std::vector<wxRealPoint> real = {})
{
    DataPackage package;
    package.name = name;
    package.groupColour = wxColour(1, 2, 3);
    package.markerColour = wxColour(4, 5, 6);
    package.screenPoints = std::move(screen);
    package.realPoints = real.empty() ? package.screenPoints : std::move(real);
    return package;
}

// --- Exact bytes of small files, line ends as the platform writes them ("\n" here) ---

struct BytesCase {
    // Becomes the last part of the test's name, so it has to be unique within its table and hold
    // just letters, digits and underscores.
    const char* what;
    std::vector<wxString> lines;
    std::string expected;
};

// Six settings and four points make the ten lines. The two axis flags differ, so exchanging them
// would be noticed, and the fractions used (.5 and .25) are exact in binary, so their ten decimals
// print without rounding noise.
CalibrationSettings TenLineCalibration()
{
    CalibrationSettings settings;
    settings.angle = -15;
    settings.gridMode = GridNone;
    settings.decimals = 4;
    settings.packageShown = ShowAll;
    settings.xLog = true;
    settings.yLog = false;
    settings.calibScreen = {wxRealPoint(12.5, 300), wxRealPoint(410, 20.25)};
    settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(1000, -0.5)};
    return settings;
}

// FileTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class ExactBytes : public FileTest, public testing::WithParamInterface<BytesCase>
{ };

TEST_P(ExactBytes, AreWrittenAsTheFormatLaysThemOut)
{
    const wxString path = File("out.txt");
    // Fatal, because comparing bytes says nothing once the write has failed.
    ASSERT_TRUE(WriteTextLines(path, GetParam().lines));
    EXPECT_EQ(ReadBytes(path), GetParam().expected);
}

// In the project form a count comes first, then for each package its name, two type numbers, two
// colours, the number of points, the points and an empty line. The export has no count, so no
// packages give an empty file instead of "0\n". It writes the real points: the screen points (7,
// 7) and (8, 8) of ExportExample don't appear in its output.
INSTANTIATE_TEST_SUITE_P(
    Files, ExactBytes,
    testing::Values(
        BytesCase{"ProjectFormWithoutPackages", FormatDataFile({}), "0\n"},
        BytesCase{"PackageWithoutPoints", FormatDataFile({Package("Empty", {})}),
                  "1\nEmpty\n0\n0\nrgb(1, 2, 3)\nrgb(4, 5, 6)\n0\n\n"},
        BytesCase{"ProjectFormWithPoints", FormatDataFile({Package("A", {wxRealPoint(1.5, -2)}), Package("B", {})}),
                  "2\nA\n0\n0\nrgb(1, 2, 3)\nrgb(4, 5, 6)\n1\n1.5000000000\t-2.0000000000\n\n"
                  "B\n0\n0\nrgb(1, 2, 3)\nrgb(4, 5, 6)\n0\n\n"},
        BytesCase{"ExportExample",
                  FormatExportFile({Package("Package-1", {wxRealPoint(7, 7), wxRealPoint(8, 8)},
                                            {wxRealPoint(1, 2.5), wxRealPoint(3.25, -4)})},
                                   2, AxisScale::Linear, AxisScale::Linear),
                  "Package-1\n1.00\t2.50\n3.25\t-4.00\n\n"},
        BytesCase{"ExportWithoutPackages", FormatExportFile({}, 2, AxisScale::Linear, AxisScale::Linear), ""},
        BytesCase{"ExportPackageWithoutPoints",
                  FormatExportFile({Package("P", {})}, 2, AxisScale::Linear, AxisScale::Linear), "P\n\n"},
        // printf rounds the binary value half to even: 2.5 and -0.5 are exact.
        BytesCase{"ExportAtNoDecimals",
                  FormatExportFile({Package("R", {}, {wxRealPoint(2.5, 3.5), wxRealPoint(-0.5, 10.49)})}, 0,
                                   AxisScale::Linear, AxisScale::Linear),
                  "R\n2\t4\n-0\t10\n\n"},
        BytesCase{"CalibrationOfTenLines", FormatCalibrationFile(TenLineCalibration()),
                  "-15\n3\n4\n1\n1\n0\n"
                  "12.5000000000\t300.0000000000\n410.0000000000\t20.2500000000\n"
                  "0.0000000000\t0.0000000000\n1000.0000000000\t-0.5000000000\n"}),
    [](const testing::TestParamInfo<BytesCase>& info) { return std::string(info.param.what); });

TEST(Formats, ColourThatIsNotValidIsWrittenAsBlack)
{
    // A default-constructed wxColour holds no valid colour, yet the line must still be one that
    // can be read back.
    EXPECT_EQ(FormatColour(wxColour()), "rgb(0, 0, 0)");
    EXPECT_EQ(FormatColour(wxColour(255, 128, 0)), "rgb(255, 128, 0)");
}

TEST_F(FileTest, WritingOverALongerFileLeavesOnlyTheNewLines)
{
    const wxString path = File("data.txt");
    // The old content is far longer than the new two bytes, so writing in place without cutting
    // the file would leave a visible tail.
    PutBytes(path, std::string(5000, 'x') + "\nold\nlines\n");
    ASSERT_TRUE(WriteTextLines(path, FormatDataFile({})));
    EXPECT_EQ(ReadBytes(path), "0\n");
}

TEST_F(FileTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    // The parent folder is never created, so opening anything at this path fails.
    const wxString path = File("missing-folder/data.txt");
    // Silences wxWidgets' own error messages until the end of the scope; the failure is expected
    // here.
    wxLogNull quiet;
    EXPECT_FALSE(WriteTextLines(path, FormatDataFile({})));
    EXPECT_FALSE(wxFileExists(path));
    const char bytes[] = "\x89PNG";
    // The length 4 leaves out the terminating zero, which is the fifth element of the array.
    EXPECT_FALSE(WriteFileBytes(path, bytes, 4));
}

// A write that fails half way (here the file size limit, as a full disk would) keeps the old
// file whole and reports the failure instead of leaving a cut-off file behind.
TEST_F(FileTest, AWriteThatFailsHalfWayLeavesTheOldFile)
{
    const wxString path = File("data.txt");
    PutBytes(path, "1\nold\n0\n0\nrgb(1, 2, 3)\nrgb(1, 2, 3)\n0\n\n");
    std::vector<DataPackage> packages(1);
    packages[0].name = "new";
    // Each point line takes 26 bytes ("1.5000000000", a tab, "2.5000000000" and the line end), so
    // 20000 of them come to 520000 bytes, well past the limit of 65536 set below.
    packages[0].screenPoints.assign(20000, wxRealPoint(1.5, 2.5));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Starting from the saved values keeps the hard limit as it was. Only the soft limit drops,
    // which a process may raise again up to the hard one.
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    // By default SIGXFSZ ends the process when a write crosses the limit. Ignored, it lets the
    // write return an error instead, so this has to happen before the limit is lowered.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written;
    {
        wxLogNull quiet;
        written = WriteTextLines(path, FormatDataFile(packages));
    }
    // Limit and signal handler belong to the whole process. They are restored before the
    // expectations, so that neither the test report nor later tests run under the small limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), "1\nold\n0\n0\nrgb(1, 2, 3)\nrgb(1, 2, 3)\n0\n\n");
    wxArrayString files;
    wxDir::GetAllFiles(m_dir, &files);
    // One file means the old data.txt alone: the failed attempt has left no partial copy beside
    // it.
    EXPECT_EQ(files.size(), 1u);
}

TEST_F(FileTest, ReplacingLeavesNoTemporaryFileBehind)
{
    const wxString path = File("calib.txt");
    PutBytes(path, "old\n");
    ASSERT_TRUE(WriteTextLines(path, FormatCalibrationFile(CalibrationSettings())));
    wxArrayString files;
    wxDir::GetAllFiles(m_dir, &files);
    // Fatal, since the next line reads the first element.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], path);
}

TEST_F(FileTest, LargeFilesAreWrittenWhole)
{
    // Many blocks' worth of lines, with names beyond ASCII that take several bytes in UTF-8.
    std::vector<DataPackage> packages;
    // 40 packages of 500 points give 1 + 40 * (6 + 500 + 1) = 20281 lines. Coordinates depend on
    // both i and j, so a block that is lost, repeated or out of order changes the comparison. The
    // last x is 39 * 1000 + 499 + 0.25 = 39499.25.
    for (int i = 0; i < 40; ++i) {
        std::vector<wxRealPoint> points;
        for (int j = 0; j < 500; ++j) points.emplace_back(i * 1000 + j + 0.25, -j);
        packages.push_back(Package(wxString::FromUTF8("Paket-\xC3\xA4\xE2\x82\xAC-") << i, points));
    }
    const wxString path = File("big.txt");
    ASSERT_TRUE(WriteTextLines(path, FormatDataFile(packages)));
    std::vector<wxString> lines;
    ASSERT_TRUE(ReadTextLines(path, lines));
    // Compares decoded lines instead of bytes, so this covers the reader as well as the writer.
    EXPECT_EQ(lines, FormatDataFile(packages));
}

// --- Round trip of the project form ---

TEST(DataFileRoundTrip, KeepsNamesTypesColoursAndPoints)
{
    struct Row {
        const char* name;
        // Plain numbers here, cast to the enum types when the package is built.
        int dataType;
        int polygonType;
        wxColour group;
        wxColour marker;
        std::vector<wxRealPoint> points;
    };
    // The names show that the parser may not trim blanks, split at a tab or skip an empty line
    // when it expects a name. The coordinates go down to 1e-10, the smallest step that ten
    // decimals can hold.
    const Row rows[] = {
        {" leading blank",
         0,
         1,
         wxColour(0, 0, 0),
         wxColour(255, 255, 255),
         {wxRealPoint(0.1234567891, 9876.5432109876)}},
        {"tab\tinside", 1, 0, wxColour(12, 200, 7), wxColour(1, 2, 3), {}},
        {"",
         1,
         1,
         wxColour(255, 0, 128),
         wxColour(9, 9, 9),
         {wxRealPoint(-1.5, 2), wxRealPoint(1e-10, -3.0000000001), wxRealPoint(1234567.125, 0)}},
        {"trailing blank ", 0, 0, wxColour(1, 1, 1), wxColour(2, 2, 2), {wxRealPoint(5, 5), wxRealPoint(6, 6)}},
    };
    std::vector<DataPackage> written;
    for (const Row& row : rows) {
        // The selection {0, 1} set below isn't part of the text form. It is there to show that it
        // doesn't come back.
        DataPackage package = Package(wxString::FromUTF8(row.name), row.points);
        package.dataType = static_cast<DataType>(row.dataType);
        package.polygonType = static_cast<PolygonType>(row.polygonType);
        package.groupColour = row.group;
        package.markerColour = row.marker;
        package.selectedRows = {0, 1};
        written.push_back(package);
    }

    const std::vector<DataPackage> read = ParseDataFile(FormatDataFile(written));
    // Fatal, because the loop indexes both lists with the same i.
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].dataType, written[i].dataType);
        EXPECT_EQ(read[i].polygonType, written[i].polygonType);
        EXPECT_EQ(read[i].groupColour, written[i].groupColour);
        EXPECT_EQ(read[i].markerColour, written[i].markerColour);
        ASSERT_EQ(read[i].screenPoints.size(), written[i].screenPoints.size());
        for (size_t j = 0; j < read[i].screenPoints.size(); ++j) {
            // Values with at most ten decimals come back as the same double.
            EXPECT_EQ(read[i].screenPoints[j].x, written[i].screenPoints[j].x) << j;
            EXPECT_EQ(read[i].screenPoints[j].y, written[i].screenPoints[j].y) << j;
        }
        // Until the caller converts them, the real points stand in as copies.
        EXPECT_EQ(read[i].realPoints, read[i].screenPoints);
        // After reading, the last point is the selected row: three points give 2, and a package
        // without points gives -1. The cast to int comes before the subtraction, so zero points
        // don't wrap around as an unsigned size would.
        EXPECT_EQ(read[i].selectedRows, std::vector<int>{static_cast<int>(written[i].screenPoints.size()) - 1});
    }
}

TEST(CalibrationFileRoundTrip, KeepsEverySetting)
{
    CalibrationSettings written = TenLineCalibration();
    // Replaces the round numbers by ones that use all ten decimals, where a loss of digits would
    // show.
    written.calibScreen = {wxRealPoint(0.0000000001, 123.4567890123), wxRealPoint(-5, 7)};
    CalibrationSettings read;
    ApplyCalibrationFile(FormatCalibrationFile(written), read);
    EXPECT_EQ(read.angle, written.angle);
    EXPECT_EQ(read.gridMode, written.gridMode);
    EXPECT_EQ(read.decimals, written.decimals);
    EXPECT_EQ(read.packageShown, written.packageShown);
    EXPECT_EQ(read.xLog, written.xLog);
    EXPECT_EQ(read.yLog, written.yLog);
    EXPECT_EQ(read.calibScreen, written.calibScreen);
    EXPECT_EQ(read.calibReal, written.calibReal);
}

// --- Point lines ---

struct PointCase {
    const char* line;
    double x;
    double y;
};

class PointLines : public testing::TestWithParam<PointCase>
{ };

TEST_P(PointLines, SplitAtWhiteSpaceAndReadByAtof)
{
    // Runs of blanks and tabs count as one separator, and those at the start are skipped. Each
    // field gives its leading number: "5abc" reads as 5, "1,5" as 1 and "abc" as 0. A missing
    // second field gives 0 and a third one is ignored.
    const wxRealPoint point = ParsePointLine(wxString::FromUTF8(GetParam().line));
    EXPECT_EQ(point.x, GetParam().x);
    EXPECT_EQ(point.y, GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(Table, PointLines,
                         testing::Values(PointCase{"1.5   2.5", 1.5, 2.5}, PointCase{"12.5", 12.5, 0},
                                         PointCase{"1,5\t2", 1, 2}, PointCase{"", 0, 0}, PointCase{" \t ", 0, 0},
                                         PointCase{"\t-3.25\t\t4e2\r", -3.25, 400}, PointCase{"7 8 9", 7, 8},
                                         PointCase{"abc\tdef", 0, 0}, PointCase{"5abc 6", 5, 6}));

// --- Calibration lines ---

struct CalibrationCase {
    const char* what;
    std::vector<wxString> lines;
    // A double, because an angle out of range stops at the limits of long, and LONG_MIN converts
    // to double exactly.
    double angle;
    // Held as int rather than as an enum, since numbers without an enumerator are stored as read,
    // such as 7 in ChoicesBeyondTheirItems.
    int gridMode;
    // The only number forced into a range, 0 to 10: 1000000000 becomes 10 and -7 becomes 0.
    int decimals;
    int packageShown;
    bool xLog;
    bool yLog;
    std::vector<wxRealPoint> screen;
    std::vector<wxRealPoint> real;
};

// The points expected whenever the file has fewer than ten lines. They go into both the screen and
// the real list.
const std::vector<wxRealPoint> kDefault = {wxRealPoint(10, 10), wxRealPoint(100, 100)};

class CalibrationLines : public testing::TestWithParam<CalibrationCase>
{ };

// The file is applied on top of existing settings. The first six lines each replace one setting if
// present, so three lines change angle, grid and decimals and leave the rest. The points work
// differently: they are taken from the file all together or, with fewer than ten lines, reset to
// kDefault, and the starting points below survive in no case. NineLines shows this, where three
// point lines are present and none is used.
TEST_P(CalibrationLines, SetWhatTheFileHolds)
{
    const CalibrationCase& c = GetParam();
    // Settings the file leaves out keep these values.
    CalibrationSettings settings;
    settings.angle = 45;
    settings.gridMode = GridXAxes;
    settings.decimals = 5;
    settings.packageShown = ShowNone;
    settings.xLog = true;
    settings.yLog = true;
    settings.calibScreen = {wxRealPoint(1, 2), wxRealPoint(3, 4)};
    settings.calibReal = {wxRealPoint(5, 6), wxRealPoint(7, 8)};
    ApplyCalibrationFile(c.lines, settings);
    EXPECT_EQ(settings.angle, c.angle);
    EXPECT_EQ(settings.gridMode, c.gridMode);
    EXPECT_EQ(settings.decimals, c.decimals);
    EXPECT_EQ(settings.packageShown, c.packageShown);
    EXPECT_EQ(settings.xLog, c.xLog);
    EXPECT_EQ(settings.yLog, c.yLog);
    EXPECT_EQ(settings.calibScreen, c.screen);
    EXPECT_EQ(settings.calibReal, c.real);
}

// Numbers are read up to the first character that doesn't fit, so " 12.9deg" gives 12, and the
// flags "1.0" and "01" both count as 1. A grid number too large for its type ends at INT_MAX
// instead of wrapping. Lines after the tenth have no effect.
INSTANTIATE_TEST_SUITE_P(
    Table, CalibrationLines,
    testing::Values(
        CalibrationCase{"Complete",
                        Lines({"-15", "0", "3", "1", "1", "0", "1\t2", "3\t4", "5\t6", "7\t8", "ignored"}),
                        -15,
                        0,
                        3,
                        1,
                        true,
                        false,
                        {wxRealPoint(1, 2), wxRealPoint(3, 4)},
                        {wxRealPoint(5, 6), wxRealPoint(7, 8)}},
        // Only 1 means logarithmic.
        CalibrationCase{"AxisFlagTwoIsLinear",
                        Lines({"0", "3", "2", "0", "2", "-1", "", "", "", ""}),
                        0,
                        3,
                        2,
                        0,
                        false,
                        false,
                        {wxRealPoint(0, 0), wxRealPoint(0, 0)},
                        {wxRealPoint(0, 0), wxRealPoint(0, 0)}},
        CalibrationCase{"AngleAndNumbersByAtol", Lines({" 12.9deg", "2x", "+4", "-0", "1.0", "01"}), 12, 2, 4, 0, true,
                        true, kDefault, kDefault},
        CalibrationCase{"Empty", {}, 45, 1, 5, 2, true, true, kDefault, kDefault},
        CalibrationCase{"ThreeLines", Lines({"-15", "0", "4"}), -15, 0, 4, 2, true, true, kDefault, kDefault},
        CalibrationCase{"SixLinesOfAnUnstartedCalibration", Lines({"90", "2", "1", "1", "0", "0"}), 90, 2, 1, 1, false,
                        false, kDefault, kDefault},
        CalibrationCase{"EightLinesOfAHalfDoneCalibration", Lines({"90", "2", "1", "1", "0", "0", "30\t40", "50\t60"}),
                        90, 2, 1, 1, false, false, kDefault, kDefault},
        CalibrationCase{"NineLines", Lines({"0", "0", "0", "0", "0", "0", "1\t1", "2\t2", "3\t3"}), 0, 0, 0, 0, false,
                        false, kDefault, kDefault},
        CalibrationCase{"DecimalsTooLarge", Lines({"0", "3", "1000000000"}), 0, 3, 10, 2, true, true, kDefault,
                        kDefault},
        CalibrationCase{"DecimalsNegative", Lines({"0", "3", "-7"}), 0, 3, 0, 2, true, true, kDefault, kDefault},
        // Stored as read; the main window shows them as the nearest meaning (no grid, no package).
        CalibrationCase{"ChoicesBeyondTheirItems", Lines({"100000", "7", "2", "-4"}), 100000, 7, 2, -4, true, true,
                        kDefault, kDefault},
        CalibrationCase{"NumbersBeyondLong", Lines({"-99999999999999999999999", "99999999999999999999", "5"}),
                        static_cast<double>(LONG_MIN), INT_MAX, 5, 2, true, true, kDefault, kDefault}),
    [](const testing::TestParamInfo<CalibrationCase>& info) { return std::string(info.param.what); });

// --- Damaged data files ---

struct DamagedCase {
    const char* what;
    std::vector<wxString> lines;
    std::vector<wxString> names;
    // Runs parallel to names: entry i is the number of points expected in package i.
    std::vector<size_t> pointCounts;
};

class DamagedDataFile : public testing::TestWithParam<DamagedCase>
{ };

TEST_P(DamagedDataFile, ReadsOnlyWhatIsPresent)
{
    const DamagedCase& c = GetParam();
    const std::vector<DataPackage> packages = ParseDataFile(c.lines);
    // Fatal, because the loop below indexes the expected lists by the position of the package
    // read.
    ASSERT_EQ(packages.size(), c.names.size());
    for (size_t i = 0; i < packages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packages[i].name, c.names[i]);
        EXPECT_EQ(packages[i].screenPoints.size(), c.pointCounts[i]);
        EXPECT_EQ(packages[i].realPoints.size(), c.pointCounts[i]);
        EXPECT_EQ(packages[i].selectedRows, std::vector<int>{static_cast<int>(c.pointCounts[i]) - 1});
        // Holds even where the file ends before the colour lines, as in OnlyTheName; callers get a
        // usable colour from a cut-off file.
        EXPECT_TRUE(packages[i].groupColour.IsOk());
        EXPECT_TRUE(packages[i].markerColour.IsOk());
    }
}

// A well-formed colour line, so that in these cases the damage lies in the counts and missing
// lines alone.
const char* kColour = "rgb(1, 2, 3)";

// A count is an upper bound, and the lines present decide the rest: five announced points with two
// lines left give two points. A count that isn't a number or is negative reads as none. After a
// negative point count the empty line is still consumed, so package B starts at the right place.
// Packages beyond the count are ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedDataFile,
    testing::Values(
        DamagedCase{"Empty", {}, {}, {}}, DamagedCase{"CountWithoutPackages", Lines({"3"}), {}, {}},
        DamagedCase{"CountNotANumber", Lines({"many", "A", "0", "0", kColour, kColour, "0", ""}), {}, {}},
        DamagedCase{"NegativeCount", Lines({"-2", "A", "0", "0", kColour, kColour, "0", ""}), {}, {}},
        DamagedCase{"OnlyTheName", Lines({"1", "A"}), Lines({"A"}), {0}},
        DamagedCase{
            "PointLinesMissing", Lines({"2", "A", "1", "1", kColour, kColour, "5", "1\t2", "3\t4"}), Lines({"A"}), {2}},
        DamagedCase{"HugePackageCount",
                    Lines({"2147483647", "A", "0", "0", kColour, kColour, "1", "1\t1", "", "B", "0", "0", kColour,
                           kColour, "0", ""}),
                    Lines({"A", "B"}),
                    {1, 0}},
        DamagedCase{"CountBeyondLong",
                    Lines({"99999999999999999999999", "A", "0", "0", kColour, kColour, "0", ""}),
                    Lines({"A"}),
                    {0}},
        // Every line after the count is taken for a point, as far as the file goes.
        DamagedCase{"HugePointCount",
                    Lines({"2", "A", "0", "0", kColour, kColour, "2147483647", "1\t1", "2\t2", "", "B"}),
                    Lines({"A"}),
                    {4}},
        DamagedCase{"NegativePointCount",
                    Lines({"2", "A", "0", "0", kColour, kColour, "-5", "", "B", "0", "0", kColour, kColour, "0", ""}),
                    Lines({"A", "B"}),
                    {0, 0}},
        DamagedCase{"CountSmallerThanThePackages",
                    Lines({"1", "A", "0", "0", kColour, kColour, "0", "", "B", "0", "0", kColour, kColour, "0", ""}),
                    Lines({"A"}),
                    {0}}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.what); });

TEST(DamagedDataFile, MissingAndUnreadableLinesReadAsZeroAndBlack)
{
    // Package A has all its lines, but "x" isn't a number and its colour lines hold no colour.
    // Package B ends after its two type numbers and is kept all the same, with black for the
    // missing colours.
    const std::vector<DataPackage> packages =
        ParseDataFile(Lines({"2", "A", "7", "x", "not a colour", "", "0", "", "B", "1", "1"}));
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].dataType, 7); // stored as read; the window shows Line
    EXPECT_EQ(packages[0].polygonType, 0);
    EXPECT_EQ(FormatColour(packages[0].groupColour), "rgb(0, 0, 0)");
    EXPECT_EQ(FormatColour(packages[0].markerColour), "rgb(0, 0, 0)");
    EXPECT_EQ(packages[1].dataType, 1);
    EXPECT_EQ(packages[1].polygonType, 1);
    EXPECT_EQ(FormatColour(packages[1].groupColour), "rgb(0, 0, 0)");
}

TEST(Formats, ColoursReadInTheLibrarysTextForms)
{
    struct Case {
        const char* text;
        wxColour expected;
    };
    // A damaged text gives black as a whole, never a partly read colour: "rgb(1, 2" doesn't keep
    // its 1 and 2. Hex digits work in either case, so "#0A0b0C" is 10, 11, 12.
    const Case cases[] = {{"rgb(10, 20, 30)", wxColour(10, 20, 30)},
                          {"rgb(10,20,30)", wxColour(10, 20, 30)},
                          {"#0A0b0C", wxColour(10, 11, 12)},
                          {"red", wxColour(255, 0, 0)},
                          {"", *wxBLACK},
                          {"rgb(1, 2", *wxBLACK},
                          {"#12", *wxBLACK},
                          {"\xC3\xA4", *wxBLACK}};
    for (const Case& c : cases) EXPECT_EQ(ParseColour(wxString::FromUTF8(c.text)), c.expected) << c.text;
}

// --- Reading bytes ---

struct DecodeCase {
    const char* what;
    // A std::string with its own length, since the UTF-16 sample contains zero bytes.
    std::string bytes;
    std::vector<wxString> lines;
};

class Decoding : public FileTest, public testing::WithParamInterface<DecodeCase>
{ };

TEST_P(Decoding, SplitsLikeTheFileReader)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(DecodeTextLines(c.bytes.data(), c.bytes.size()), c.lines);

    // The file reader and the in-memory decoder agree.
    const wxString path = File("in.txt");
    PutBytes(path, c.bytes);
    std::vector<wxString> fromFile;
    wxLogNull quiet;
    // The return value isn't checked; what counts here is that the lines match those of the
    // decoder.
    ReadTextLines(path, fromFile);
    EXPECT_EQ(fromFile, c.lines);
}

// Wide literals give the expected characters directly, without passing through a byte decoding
// like the one under test.
std::vector<wxString> Wide(std::initializer_list<const wchar_t*> texts)
{
    std::vector<wxString> lines;
    for (const wchar_t* text : texts) lines.emplace_back(text);
    return lines;
}

// "\r\n" is one line end, while a lone "\r" or "\n" is one too: in Mixed, "\r\n\r" after b ends b
// and then an empty line. A line end at the very end adds no further line. Some literals are split
// because a hex escape would otherwise swallow the digit that follows. In Latin1 the bytes FF FE
// stand in the second line, so they are text and not a byte-order mark.
INSTANTIATE_TEST_SUITE_P(
    Table, Decoding,
    testing::Values(DecodeCase{"Empty", "", {}}, DecodeCase{"Unix", "1\nA\n\n", Lines({"1", "A", ""})},
                    DecodeCase{"NoLastLineEnd", "a\nb", Lines({"a", "b"})},
                    DecodeCase{"Dos", "a\r\n\r\nb\r\n", Lines({"a", "", "b"})},
                    DecodeCase{"Mac", "a\r\rb\r", Lines({"a", "", "b"})},
                    DecodeCase{"Mixed", "a\n\r\nb\r\n\rc", Lines({"a", "", "b", "", "c"})},
                    DecodeCase{"Utf8", "Caf\xC3\xA9\n", Wide({L"Caf\u00E9"})},
                    DecodeCase{"Utf8WithByteOrderMark",
                               "\xEF\xBB\xBF"
                               "0\n",
                               Lines({"0"})},
                    // Not UTF-8: the single-byte fallback takes each byte for one character.
                    DecodeCase{"Latin1", "Caf\xE9\n\xFF\xFE\n", Wide({L"Caf\u00E9", L"\u00FF\u00FE"})},
                    DecodeCase{"Utf16WithByteOrderMark",
                               std::string("\xFF\xFE"
                                           "1\0\n\0A\0",
                                           8),
                               Lines({"1", "A"})}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.what); });

TEST_F(FileTest, ArbitraryBytesDecodeWithoutACrash)
{
    // Byte-order marks followed by broken text, odd lengths, NULs and every byte value.
    std::vector<std::string> samples = {
        std::string("\xFF\xFE\x00", 3),     std::string("\xFE\xFF\xD8\x00", 4), std::string("\x00\x00\xFE\xFF\x00", 5),
        std::string("\xEF\xBB\xBF\xC3", 4), std::string("a\0b\nc\0", 6),        std::string("\xC3\x28\n\xE2\x82", 5)};
    // Adds one sample that holds each of the 256 byte values once, in rising order.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    samples.push_back(all);
    wxLogNull quiet;
    for (const std::string& bytes : samples) {
        const std::vector<wxString> lines = DecodeTextLines(bytes.data(), bytes.size());
        // The result is dropped on purpose: whatever the lines hold, parsing just has to come to
        // an end.
        ParseDataFile(lines);
        CalibrationSettings settings;
        ApplyCalibrationFile(lines, settings);
        // Two points must be there whether the sample had enough lines or the defaults were used.
        EXPECT_EQ(settings.calibScreen.size(), 2u);
        const wxString path = File("bytes.txt");
        PutBytes(path, bytes);
        std::vector<wxString> fromFile;
        ReadTextLines(path, fromFile);
    }
}

TEST_F(FileTest, ReadingAMissingFileFails)
{
    // Filled beforehand to show that a failed read empties the list, so a caller can't take old
    // lines for the file's content.
    std::vector<wxString> lines = Lines({"stale"});
    wxLogNull quiet;
    EXPECT_FALSE(ReadTextLines(File("none.txt"), lines));
    EXPECT_TRUE(lines.empty());
}

} // namespace
