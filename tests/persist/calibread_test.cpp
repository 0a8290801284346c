// A project's calibration entries as a hostile or unlucky archive holds them: padded with line
// ends far past their form, or holding a calibration that converts the picture to values no
// number holds. Each is passed over with a message naming it; files that are fine read as before.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/image.h>

#include "persist/project.h"
#include "persist/scratch.h"
#include "persist/textformats.h"
#include "persist/zip.h"
#include "testfiles.h"

namespace {

std::string Joined(const std::vector<wxString>& lines)
{
    std::string text;
    for (const wxString& line : lines) text += line.utf8_string() + "\n";
    return text;
}

// A project packed from the files given, as name and bytes.
std::string PackedProject(const scratch::Folder& dir, const std::vector<std::pair<std::string, std::string>>& entries)
{
    const std::string folder = dir / "unpacked";
    if (!wxDirExists(folder))
        wxFileName::Mkdir(folder);
    for (const auto& entry : entries) PutBytes(folder + "/" + entry.first, entry.second);
    const std::string path = dir / "project.tdp";
    wxString error;
    EXPECT_TRUE(WriteZipReplacing(path, folder, &error)) << error;
    return path;
}

// A two-point project with settings of every kind and an extra entry for its axes grid.
CalibrationSettings Sample()
{
    CalibrationSettings s;
    s.angle = 7;
    s.decimals = 4;
    s.packageShown = ShowAll;
    s.yLog = true;
    s.axesGrid = true;
    s.calibScreen = {wxRealPoint(20, 300), wxRealPoint(400, 30)};
    s.calibReal = {wxRealPoint(0, 1), wxRealPoint(50, 1000)};
    return s;
}

struct LengthCase {
    const char* name;
    bool padCalib;       // calib.txt padded, else calibex.txt
    std::string padding; // after the entry's own lines
    bool refused;
};

void PrintTo(const LengthCase& c, std::ostream* out)
{
    *out << c.name;
}

class PaddedCalibrationEntry : public testing::TestWithParam<LengthCase>
{ };

TEST_P(PaddedCalibrationEntry, IsReadUpToItsFormAndRefusedPastIt)
{
    const LengthCase& c = GetParam();
    const CalibrationSettings sample = Sample();
    std::string calib = Joined(FormatCalibrationFile(sample));
    std::string extra = Joined(FormatCalibrationExtra(sample));
    (c.padCalib ? calib : extra) += c.padding;
    scratch::Folder dir;
    const std::string path = PackedProject(dir, {{"calib.txt", calib}, {kCalibrationExtraEntry, extra}});

    LogCapture log;
    ProjectFiles files;
    ASSERT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Read);
    CalibrationSettings expected = sample;
    if (c.refused && c.padCalib) {
        // The defaults, with the extra entry's scales and axes grid.
        expected = CalibrationSettings();
        expected.yLog = true;
        expected.axesGrid = true;
    } else if (c.refused) {
        expected.axesGrid = false;
    }
    EXPECT_EQ(files.settings, expected);
    if (c.refused) {
        EXPECT_TRUE(log.Contains(std::string("\"") + (c.padCalib ? "calib.txt" : kCalibrationExtraEntry) +
                                 "\" of the project is longer than"));
    } else {
        EXPECT_TRUE(log.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaddedCalibrationEntry,
    testing::Values(LengthCase{"CalibAtItsTenLines", true, "", false}, LengthCase{"CalibOneLineMore", true, "\n", true},
                    LengthCase{"CalibPaddedWithAMillionLineEnds", true, std::string(1000000, '\n'), true},
                    LengthCase{"CalibPaddedWithCarriageReturns", true, std::string(1000000, '\r'), true},
                    LengthCase{"CalibWithALineTooLongForAnyNumber", true, std::string(100000, '7'), true},
                    // The two-point extra entry has five lines; blank ones are passed over.
                    LengthCase{"ExtraFilledToItsFourteenLines", false, std::string(9, '\n'), false},
                    LengthCase{"ExtraOneLineMore", false, std::string(10, '\n'), true},
                    LengthCase{"ExtraPaddedWithAMillionLineEnds", false, std::string(1000000, '\n'), true}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(CalibrationEntryLines, TheFormsHoldTheLinesTheirReadersTake)
{
    CalibrationSettings axis;
    axis.axisKind = true;
    axis.xDate = true;
    EXPECT_EQ(FormatCalibrationFile(Sample()).size(), kCalibrationFileLines);
    EXPECT_EQ(FormatCalibrationExtra(axis).size(), kCalibrationExtraLines);
}

// An endless stream of line ends through a pipe: the reader takes what its form can hold and no
// more, and says so.
TEST(CalibrationEntryLines, AnEndlessEntryIsReadNoFurtherThanItsForm)
{
    scratch::Folder dir;
    const std::string fifo = dir / "calib.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const size_t willing = 64u << 20;
    size_t written = 0;
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        const std::string block(4096, '\n');
        while (written < willing) {
            const ssize_t n = write(fd, block.data(), block.size());
            if (n <= 0)
                break; // the reader has closed its end
            written += static_cast<size_t>(n);
        }
        close(fd);
    });
    std::vector<wxString> lines = {"left over"};
    const CalibrationLinesRead read = ReadCalibrationLines(fifo, kCalibrationFileLines, lines);
    writer.join();
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(read, CalibrationLinesRead::TooLong);
    EXPECT_TRUE(lines.empty());
    // What the pipe holds (64 KiB, or a megabyte where the system allows it) beside what was read.
    EXPECT_LT(written, size_t(2) << 20);
}

struct ConversionCase {
    const char* name;
    std::string calib;
    const char* extra;   // nullptr: no extra entry
    bool picture;        // a picture of 400 x 400 pixels
    const char* refused; // the entry named in the message, nullptr when both are taken
};

void PrintTo(const ConversionCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConvertingCalibration : public testing::TestWithParam<ConversionCase>
{ };

TEST_P(ConvertingCalibration, IsTakenOnlyWhenItConvertsThePicture)
{
    const ConversionCase& c = GetParam();
    std::vector<std::pair<std::string, std::string>> entries = {{"calib.txt", c.calib}};
    if (c.extra)
        entries.push_back({kCalibrationExtraEntry, c.extra});
    scratch::Folder dir;
    if (c.picture) {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxImage picture(400, 400);
        picture.SetRGB(wxRect(0, 0, 400, 400), 200, 210, 220);
        const std::string folder = dir / "unpacked";
        wxFileName::Mkdir(folder);
        ASSERT_TRUE(SavePicturePng(picture, folder + "/image.png"));
        entries.push_back({"data.txt", "0\n"});
    }
    const std::string path = PackedProject(dir, entries);

    LogCapture log;
    ProjectFiles files;
    ASSERT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Read);
    ASSERT_EQ(files.picture.IsOk(), c.picture);
    // What the entries that are taken give.
    CalibrationSettings expected;
    const std::string refused = c.refused ? c.refused : "";
    if (refused != "calib.txt")
        ApplyCalibrationFile(DecodeTextLines(c.calib.data(), c.calib.size()), expected);
    if (c.extra && !c.refused) {
        ASSERT_TRUE(ApplyCalibrationExtra(DecodeTextLines(c.extra, strlen(c.extra)), expected));
    }
    EXPECT_EQ(files.settings, expected);
    if (c.refused) {
        EXPECT_TRUE(log.Contains("The entry \"" + refused + "\" of the project"));
    } else {
        EXPECT_TRUE(log.messages.empty());
    }
}

const char kTwoPointExtraLogX[] =
    "TolvekCalibration 1\nx-scale logarithmic\ny-scale linear\naxes-grid 1\nkind two-point\n";
const char kAxisExtraTooWide[] =
    "TolvekCalibration 1\nx-scale linear\ny-scale linear\naxes-grid 0\nkind axis\npoints 4\n"
    "x1 10\t300\nx2 300\t300\ny1 10\t300\ny2 10\t20\n"
    "value-x1 -1e308\nvalue-x2 1e308\nvalue-y1 0\nvalue-y2 1\n";
const std::string kSteepLogY = "0\n0\n2\n0\n0\n1\n10\t10\n20\t20\n1\t1\n2\t1e100\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertingCalibration,
    testing::Values(ConversionCase{"AnOlderFileThatIsFine", "-15\n3\n2\n1\n1\n0\n10\t10\n100\t100\n1\t1\n1000\t50\n",
                                   nullptr, false, nullptr},
                    ConversionCase{"PlusAndMinusTheLargestNumber",
                                   "0\n0\n2\n0\n0\n0\n10\t10\n100\t100\n1e308\t1\n-1e308\t2\n", nullptr, false,
                                   "calib.txt"},
                    ConversionCase{"LogarithmicOverZero", "0\n0\n2\n0\n1\n0\n10\t10\n100\t100\n0\t1\n5\t2\n", nullptr,
                                   false, "calib.txt"},
                    ConversionCase{"ExtraMakesItLogarithmicOverZero",
                                   "0\n0\n2\n0\n0\n0\n10\t10\n100\t100\n0\t1\n5\t2\n", kTwoPointExtraLogX, false,
                                   "calibex.txt"},
                    ConversionCase{"ExtraAxisCalibrationTooWide", "0\n0\n2\n0\n0\n0\n10\t10\n100\t100\n0\t1\n5\t2\n",
                                   kAxisExtraTooWide, false, "calibex.txt"},
                    // Ten decades a pixel: finite over the twenty pixels its points span, not over a picture.
                    ConversionCase{"SteepWithoutAPicture", kSteepLogY, nullptr, false, nullptr},
                    ConversionCase{"SteepOverThePicture", kSteepLogY, nullptr, true, "calib.txt"}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

} // namespace
