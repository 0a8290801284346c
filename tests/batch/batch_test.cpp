// tolvek-batch run as a user runs it, with no display, on generated charts: its files compared
// with what the program's own export and project reading give for the same project.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>

#include "batch/batchrun.h"
#include "document/document.h"
#include "persist/exportformats.h"
#include "persist/project.h"
#include "persist/scratch.h"
#include "batch/runbatch.h"
#include "persist/textformats.h"
#include "persist/zip.h"
#include "testfiles.h"

namespace {

// A chart picture of width x height: white with a frame and a dark diagonal curve.
wxImage ChartPicture(int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 255, 255, 255);
    for (int x = 10; x < width - 10; ++x) {
        image.SetRGB(x, height - 10, 0, 0, 0);
        // Multiplying before dividing keeps the slope in whole numbers: at 400 x 300, x = 200
        // gives y = 10 + 190 * 280 / 380 = 150, while 280 / 380 on its own would be 0. At a width
        // of 20 the loop has no turn, so nothing is divided by zero.
        image.SetRGB(x, 10 + (x - 10) * (height - 20) / (width - 20), 40, 40, 200);
    }
    for (int y = 10; y < height - 10; ++y) image.SetRGB(10, y, 0, 0, 0);
    return image;
}

struct Chart {
    const char* name;
    bool xLog, yLog;
    int decimals;
};

// A project on the chart: a calibration through two picked positions, and three packages of
// picked points (one empty).
void WriteChartProject(const Chart& chart, const std::string& path, const wxImage& picture)
{
    CalibrationSettings settings;
    settings.xLog = chart.xLog;
    settings.yLog = chart.yLog;
    settings.decimals = chart.decimals;
    settings.angle = 2;
    settings.calibScreen = {wxRealPoint(10.5, 290.25), wxRealPoint(390, 10)};
    // One logarithmic axis is enough to give both the positive values, since -5 and 0 have no
    // logarithm. The log-x chart thus runs y from 0.1 to 100 on a linear scale.
    settings.calibReal = chart.xLog || chart.yLog ? std::vector<wxRealPoint>{{1, 0.1}, {1000, 100}}
                                                  : std::vector<wxRealPoint>{{-5, 0}, {5, 2.5}};
    std::vector<DataPackage> packages(3);
    // The comma and the quotes are there for the CSV form, where such names need quoting, and the
    // third package for one without points.
    const char* names[] = {"rise, fast", "fall \"slow\"", "empty"};
    for (int k = 0; k < 3; ++k) {
        packages[k].name = names[k];
        // Different for each k, so that colours mixed up between packages or between the two kinds
        // would show: k = 2 has (20, 20, 30) and (40, 100, 60).
        packages[k].groupColour = wxColour(10 * k, 20, 30);
        packages[k].markerColour = wxColour(40, 50 * k, 60);
        packages[k].dataType = k == 1 ? PointsData : LineData;
    }
    for (int i = 0; i < 25; ++i) {
        packages[0].screenPoints.push_back({12 + i * 15.3, 280 - i * 10.7});
        packages[1].screenPoints.push_back({380 - i * 14.1, 20 + i * 11.9 + std::sin(i)});
    }
    // Screen positions are used as real values to give both lists the same length; they are not
    // calibrated.
    for (DataPackage& package : packages) package.realPoints = package.screenPoints;
    scratch::Folder staging;
    ASSERT_TRUE(WriteProjectArchive(path, staging.Path(), packages, settings, picture));
}

// What the window exports for the project at path: opened as Open Project opens it, written by
// Export Data's writer.
std::string WindowExport(const std::string& path, ExportFormat format, int decimals, const WideColumns& columns)
{
    scratch::Folder folder;
    ProjectFiles files;
    // EXPECT and not ASSERT, as ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(ReadProjectArchive(path, folder.Path(), files), ProjectRead::Read);
    Document doc;
    // files is given up here: its packages and picture are moved into the document, and what
    // follows reads from doc.
    doc.Load(std::move(files.packages), files.settings, std::move(files.picture), wxString());
    const std::string out = folder / "export";
    CalibrationSettings settings = doc.Settings();
    // -1 keeps the project's own decimals; 0 cannot stand for that, being a setting of its own, as
    // in the log-log chart.
    if (decimals >= 0)
        settings.decimals = decimals;
    ExportChoice choice;
    choice.format = format;
    choice.columns = columns;
    EXPECT_TRUE(WriteExport(out, doc.Packages(), settings, choice));
    return scratch::ReadBytes(out);
}

class BatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Image handlers are shared by the whole process, so they are registered once, with JPEG
        // as the sign that it was done.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxInitAllImageHandlers();
    }
    scratch::Folder m_dir;
};

} // namespace

TEST_F(BatchTest, ExportGivesWhatTheWindowExports)
{
    const Chart charts[] = {{"linear", false, false, 2}, {"log-x", true, false, 4}, {"log-log", true, true, 0}};
    // The text of args and the three fields after it say the same thing twice, once for the
    // program and once for WindowExport, so they have to be changed together.
    struct Form {
        const char* args;
        ExportFormat format;
        int decimals;
        WideColumns columns;
    };
    // --x-package counts from 1 and WideColumns from 0, so 2 becomes index 1. -1 in its place
    // means the x values come from the range, here 1 to 900 in steps of 12.5.
    const Form forms[] = {
        {"", ExportFormat::Tab, -1, {}},
        {"--format tab --decimals 7", ExportFormat::Tab, 7, {}},
        {"--format csv", ExportFormat::Csv, -1, {}},
        {"--format wide", ExportFormat::Wide, -1, {0, 0, 0, 1}},
        {"--format wide --x-package 2", ExportFormat::Wide, -1, {1, 0, 0, 1}},
        {"--format wide --x-range 1:900:12.5", ExportFormat::Wide, -1, {-1, 1, 900, 12.5}},
    };
    for (const Chart& chart : charts) {
        const std::string project = m_dir / (std::string(chart.name) + ".tdp");
        WriteChartProject(chart, project, ChartPicture(400, 300));
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(chart.name) + " " + form.args);
            const std::string expected = WindowExport(project, form.format, form.decimals, form.columns);
            // Two empty exports would be equal too, so the expected one must have something in it
            // before it is compared.
            ASSERT_GT(expected.size(), 100u);
            const BatchRun toFile = Batch("export '" + project + "' " + form.args + " -o '" + (m_dir / "out") + "'");
            EXPECT_EQ(toFile.status, 0) << toFile.err;
            EXPECT_EQ(toFile.err, "");
            EXPECT_EQ(scratch::ReadBytes(m_dir / "out"), expected);
            const BatchRun toStdout = Batch("export '" + project + "' " + form.args);
            EXPECT_EQ(toStdout.status, 0) << toStdout.err;
            EXPECT_EQ(toStdout.out, expected);
        }
    }
}

// Five pictures: two of the template's size, one of 800 x 450, one missing and one that is no
// picture. The last two fail in both runs, big.png just in the one without --scale, and a failure
// must not stop the others.
TEST_F(BatchTest, ApplyWritesAProjectAndItsCsvForEveryPictureAndListsTheFailures)
{
    const std::string tmplPath = m_dir / "template.tdp";
    WriteChartProject({"t", false, true, 3}, tmplPath, ChartPicture(400, 300));
    ASSERT_TRUE(SavePicturePng(ChartPicture(400, 300), m_dir / "one.png"));
    ASSERT_TRUE(ChartPicture(400, 300).SaveFile(m_dir / "two.jpg", wxBITMAP_TYPE_JPEG));
    ASSERT_TRUE(SavePicturePng(ChartPicture(800, 450), m_dir / "big.png"));
    scratch::WriteBytes(m_dir / "text.png", "not a picture");
    const std::string pictures = "'" + (m_dir / "one.png") + "' '" + (m_dir / "two.jpg") + "' '" + (m_dir / "big.png") +
                                 "' '" + (m_dir / "missing.png") + "' '" + (m_dir / "text.png") + "'";

    ProjectFiles tmpl;
    ASSERT_EQ(ReadProjectArchive(tmplPath, m_dir.Path(), tmpl), ProjectRead::Read);

    for (bool scale : {false, true}) {
        SCOPED_TRACE(scale ? "--scale" : "sizes kept");
        const std::string out = m_dir / (scale ? "scaled" : "kept");
        const BatchRun run =
            Batch("apply '" + tmplPath + "' " + pictures + " -o '" + out + "' -j 3" + (scale ? " --scale" : ""));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find('\r'), std::string::npos) << "no progress line off a terminal";
        for (const char* failed : {"missing.png", "text.png"})
            EXPECT_NE(run.err.find(m_dir / failed), std::string::npos) << failed << "\n" << run.err;
        EXPECT_EQ(run.err.find(m_dir / "big.png") == std::string::npos, scale) << run.err;
        EXPECT_EQ(run.err.find(m_dir / "one.png"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(scale ? "2 of 5 pictures failed" : "3 of 5 pictures failed"), std::string::npos);

        // The second value is the width's factor, 800 / 400 = 2 for big.png; the height's is 450 /
        // 300 = 1.5 and is written out below.
        std::vector<std::pair<std::string, double>> written = {{"one", 1.0}, {"two", 1.0}};
        if (scale)
            written.push_back({"big", 2.0});
        for (const auto& [name, factor] : written) {
            SCOPED_TRACE(name);
            ProjectFiles project;
            ASSERT_EQ(ReadProjectArchive(out + "/" + name + ".tdp", m_dir.Path(), project), ProjectRead::Read);
            EXPECT_EQ(project.picture.GetWidth(), static_cast<int>(400 * factor));
            CalibrationSettings expected = tmpl.settings;
            if (factor != 1.0) {
                // Scaled by the turned sizes: about the picture's factor on either axis.
                for (size_t i = 0; i < expected.calibScreen.size(); ++i) {
                    // Taking the angle 2 in degrees, the turned 400 x 300 picture is about 410.2 x
                    // 313.8 and the 800 x 450 one 815.2 x 477.6, which makes the factors 1.987 and
                    // 1.522. Both are within the 0.05 allowed around 2 and 1.5.
                    EXPECT_NEAR(project.settings.calibScreen[i].x, expected.calibScreen[i].x * 2,
                                0.05 * expected.calibScreen[i].x);
                    EXPECT_NEAR(project.settings.calibScreen[i].y, expected.calibScreen[i].y * 1.5,
                                0.05 * expected.calibScreen[i].y);
                }
                // The scaled positions were checked above, so they are taken over, and the
                // comparison below is about the other settings.
                expected.calibScreen = project.settings.calibScreen;
            }
            EXPECT_TRUE(project.settings == expected);
            ASSERT_EQ(project.packages.size(), tmpl.packages.size());
            for (size_t k = 0; k < tmpl.packages.size(); ++k) {
                EXPECT_EQ(project.packages[k].name, tmpl.packages[k].name);
                EXPECT_EQ(project.packages[k].dataType, tmpl.packages[k].dataType);
                EXPECT_EQ(project.packages[k].groupColour, tmpl.packages[k].groupColour);
                EXPECT_EQ(project.packages[k].markerColour, tmpl.packages[k].markerColour);
                // The template has 25 points in two of its packages; the new project takes over
                // names, types and colours but none of the points.
                EXPECT_TRUE(project.packages[k].screenPoints.empty());
            }
            EXPECT_EQ(scratch::ReadBytes(out + "/" + name + ".csv"),
                      WindowExport(out + "/" + name + ".tdp", ExportFormat::Csv, -1, WideColumns()));
        }
        if (!scale) {
            EXPECT_FALSE(wxFileExists(out + "/big.tdp"));
        }
    }
}

// File names are bytes: a picture, a template and an output folder whose names are not UTF-8
// are read and written under their own names.
TEST_F(BatchTest, FileNamesThatAreNotUtf8AreTakenAsTheirBytes)
{
    // Made under plain names and renamed with the system's calls, which take bytes.
    const std::string tmplPath = m_dir / "mod\xE8le.tdp", picture = m_dir / "caf\xE9.png";
    WriteChartProject({"t", false, true, 3}, m_dir / "template.tdp", ChartPicture(400, 300));
    ASSERT_TRUE(SavePicturePng(ChartPicture(400, 300), m_dir / "picture.png"));
    ASSERT_EQ(std::rename((m_dir / "template.tdp").c_str(), tmplPath.c_str()), 0);
    ASSERT_EQ(std::rename((m_dir / "picture.png").c_str(), picture.c_str()), 0);
    // This folder is not made beforehand, so the program has to make one with these bytes too. The
    // project's name comes from the picture's, byte 0xE9 included, and the export below opens it
    // under that name.
    const std::string out = m_dir / "r\xE9sultats";
    const BatchRun run = Batch("apply '" + tmplPath + "' '" + picture + "' -o '" + out + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    const BatchRun exported = Batch("export '" + out + "/caf\xE9.tdp' -o '" + out + "/caf\xE9.txt'");
    EXPECT_EQ(exported.status, 0) << exported.err;
    const std::string table = scratch::ReadBytes(out + "/caf\xE9.txt");
    EXPECT_NE(table.find("t\n"), std::string::npos) << table;
}

// Status 2 is for a command line that cannot be taken as written, 1 for a good one whose work
// fails.
TEST_F(BatchTest, WrongCommandLinesAndUnreadableProjectsExitWithTheirStatus)
{
    const std::string project = m_dir / "p.tdp";
    WriteChartProject({"p", false, false, 2}, project, ChartPicture(400, 300));
    scratch::WriteBytes(m_dir / "junk.tdp", "no archive");
    struct Case {
        std::string args;
        int status;
    };
    // The line between the two runs through the options: 1:2 lacks its step and gives 2, while
    // 0:1:0 has its three parts and fails as a range with 1. Likewise --x-package 9 is well
    // formed, but the project has three packages.
    const Case cases[] = {
        {"", 2},
        {"frobnicate", 2},
        {"export", 2},
        {"export '" + project + "' --format xls", 2},
        {"export '" + project + "' --decimals 11", 2},
        {"export '" + project + "' --x-range 1:2", 2},
        {"export '" + project + "' --format", 2},
        {"export '" + (m_dir / "junk.tdp") + "'", 1},
        {"export '" + (m_dir / "none.tdp") + "'", 1},
        {"export '" + project + "' --format wide --x-range 0:1:0", 1},
        {"export '" + project + "' --format wide --x-package 9", 1},
        {"export '" + project + "' -o '" + (m_dir / "no/such/folder/out.txt") + "'", 1},
        {"apply '" + project + "'", 2},
        {"apply '" + project + "' pic.png", 2},
        {"apply '" + project + "' pic.png -o out -j 0", 2},
        {"apply '" + (m_dir / "junk.tdp") + "' pic.png -o '" + (m_dir / "o") + "'", 1},
    };
    for (const Case& c : cases) {
        const BatchRun run = Batch(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_NE(run.err, "") << c.args;
    }
    const BatchRun help = Batch("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("tolvek-batch apply TEMPLATE.tdp PICTURE..."), std::string::npos);
}

// A project whose entry could not be read is not the project: exporting what was read would
// pass for its data (a CSV of only its header once replaced a good file), and a template read in
// part would give every picture a calibration it does not have. Each is a failure with its
// reason, and the target stays as it was.
TEST_F(BatchTest, AProjectWithAnEntryRefusedFailsAndLeavesTheTarget)
{
    const std::string calib = "0\n0\n3\n0\n0\n0\n10\t200\n300\t20\n0\t0\n10\t10\n";
    const std::string data = "1\nTea\n0\n0\nred\nred\n1\n1\t2\n\n";
    // The loop writes kMaxDataPackages + 1 whole packages, as many as the first line says, so the
    // entry is refused for its number and not for ending early.
    std::string tooMany = std::to_string(kMaxDataPackages + 1) + "\n";
    for (size_t i = 0; i <= kMaxDataPackages; ++i) tooMany += "p\n0\n0\n\n\n0\n\n";
    struct Case {
        const char* what;
        std::string entry, bytes; // the entry that is refused
        const char* reason;       // the reader's own message, on standard error
    } cases[] = {
        {"data beyond the bounds", "data.txt", tooMany, "more than 100000 packages"},
        {"foreign calibex.txt", "calibex.txt", "TolvekCalibration 99\n", "\"calibex.txt\""},
    };
    ASSERT_TRUE(SavePicturePng(ChartPicture(400, 300), m_dir / "one.png"));
    const std::string good = "a good export, kept";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch::Folder entries;
        scratch::WriteBytes(entries / "calib.txt", calib);
        scratch::WriteBytes(entries / "data.txt", data);
        // Written last, so the refused data.txt takes the place of the good one, while calibex.txt
        // joins the two good entries.
        scratch::WriteBytes(entries / c.entry, c.bytes);
        const std::string project = m_dir / "refused.tdp";
        ASSERT_TRUE(ZipFolder(project, entries.Path() + "/"));
        const std::string target = m_dir / "out.csv";
        scratch::WriteBytes(target, good);
        const std::string out = m_dir / "applied";

        // The export goes once to a file and once to standard output, where anything already
        // written could not be taken back, so run.out must be empty.
        const BatchRun runs[] = {
            Batch("export '" + project + "' --format csv -o '" + target + "'"),
            Batch("export '" + project + "'"),
            Batch("apply '" + project + "' '" + (m_dir / "one.png") + "' -o '" + out + "'"),
        };
        for (const BatchRun& run : runs) {
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(project + ": "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("\"" + c.entry + "\" could not be read"), std::string::npos) << run.err;
        }
        EXPECT_EQ(scratch::ReadBytes(target), good);
        EXPECT_FALSE(wxFileExists(out + "/one.tdp"));
        EXPECT_FALSE(wxFileExists(out + "/one.csv"));
    }
}

TEST_F(BatchTest, ApplyCountsThePicturesOnATerminal)
{
    const std::string tmplPath = m_dir / "template.tdp";
    WriteChartProject({"t", false, false, 2}, tmplPath, ChartPicture(400, 300));
    std::string pictures;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        ASSERT_TRUE(SavePicturePng(ChartPicture(400, 300), m_dir / name));
        pictures += " '" + (m_dir / name) + "'";
    }
    // script(1) gives the program a terminal and copies what it writes there into a file.
    const std::string command =
        "env -u DISPLAY '" TOLVEK_BATCH "' apply '" + tmplPath + "'" + pictures + " -o '" + (m_dir / "out") + "' -j 2";
    const std::string typescript = m_dir / "typescript";
    // With -e, script ends with the program's own status, so 0 here speaks for tolvek-batch. The
    // whole command stands in double quotes and its paths in single ones, so a path may hold
    // neither.
    ASSERT_EQ(std::system(("script -qec \"" + command + "\" '" + typescript + "' >/dev/null").c_str()), 0);
    const std::string shown = scratch::ReadBytes(typescript);
    // The carriage return is what lets the count be written over in place on a terminal; off one,
    // the apply test above wants none.
    EXPECT_NE(shown.find("\rtolvek-batch: 3 of 3 pictures"), std::string::npos) << shown;
    EXPECT_TRUE(wxFileExists(m_dir / "out/c.csv"));
}

// A package name or a path can hold ESC and the other control characters: the export carries
// the names made harmless (as every export does), and what the program says on standard error
// shows them as escapes, so that no sequence reaches the terminal.
TEST_F(BatchTest, NamesAndPathsReachNoTerminalOrSpreadsheetAsTheyAre)
{
    std::vector<DataPackage> packages(2);
    // A spreadsheet would take this name as a formula, so the export puts an apostrophe in front.
    // In the next one, ESC [2J clears a terminal and 0x07 rings its bell.
    packages[0].name = "=1+1";
    packages[1].name = "\x1b[2Jwipe\x07";
    for (DataPackage& package : packages) {
        package.screenPoints = {{20, 30}, {60, 40}};
        package.realPoints = package.screenPoints;
    }
    const std::string project = m_dir / "names.tdp";
    {
        scratch::Folder staging;
        ASSERT_TRUE(WriteProjectArchive(project, staging.Path(), packages, CalibrationSettings(), wxImage()));
    }
    for (const char* format : {"tab", "csv", "wide"}) {
        SCOPED_TRACE(format);
        const BatchRun run = Batch("export '" + project + "' --format " + format);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("'=1+1"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\\u001B[2Jwipe\\u0007"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    }

    // A path and an option with ESC, CR and the C1 CSI (U+009B) in them.
    const std::string hostile = "\x1b]0;owned\x07\r\xc2\x9b"
                                "2J";
    // The pair C2 9B is the UTF-8 form of U+009B, so it is shown as one escape. In the string
    // above, 2J stands apart because the hex escape would otherwise take in the 2.
    const std::string shown = "\\u001B]0;owned\\u0007\\u000D\\u009B2J";
    // The same bytes come once in a path to open and once in an unknown option, so both kinds of
    // message are tried.
    for (const std::string& args :
         {"export '" + (m_dir / hostile) + ".tdp'", "export '" + project + "' '--" + hostile + "'"}) {
        const BatchRun run = Batch(args);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(shown), std::string::npos) << run.err;
        for (const char* raw : {"\x1b", "\r", "\x07", "\xc2\x9b"})
            EXPECT_EQ(run.err.find(raw), std::string::npos) << run.err;
    }
}

// The export to standard output goes out piece by piece: a wide form many times the memory
// its child process has room for is written whole, in pieces of at most about 64 KiB.
TEST_F(BatchTest, TheWideExportToStandardOutputHoldsNoTable)
{
    std::vector<DataPackage> packages(8);
    for (size_t k = 0; k < packages.size(); ++k) {
        packages[k].name = wxString::Format("curve %zu", k);
        for (int i = 0; i <= 100; ++i) packages[k].realPoints.push_back({i * 0.01, std::sin(i + k) / 3});
    }
    // From 0 to 1 in 999999 steps makes 1000000 values, both ends counted, and with the heading
    // 1000001 lines.
    const WideColumns columns{-1, 0, 1, 1.0 / 999999}; // a million rows
    // The work runs in a child process, so the counters cannot be read back here and the outcome
    // has to travel in the exit code.
    const int code = RunInLittleRoom(size_t(64) << 20, [&] {
        size_t bytes = 0, largest = 0, rows = 0;
        wxString error;
        ExportChoice wide;
        wide.format = ExportFormat::Wide;
        wide.columns = columns;
        const bool ok = StreamExport(
            packages, CalibrationSettings(), wide,
            [&](const char* data, size_t size) {
                // Each piece is counted and let go; keeping them would use up the 64 MiB.
                bytes += size;
                largest = std::max(largest, size);
                rows += static_cast<size_t>(std::count(data, data + size, '\n'));
                return true;
            },
            &error);
        if (!ok)
            return 1;
        // 150 MiB is more than twice the room of 64 MiB, so a table of this size cannot have been
        // held in memory on its way out.
        if (rows != 1 + 1000000 || bytes < (size_t(150) << 20))
            return 2;
        // 1 KiB above the 64 KiB aimed at leaves room for a piece that runs a little over.
        return largest <= (size_t(65) << 10) ? 0 : 3;
    });
    EXPECT_EQ(code, 0) << "1: refused, 2: not the whole table, 3: pieces too large, " << kOutOfMemory
                       << ": out of memory";
}
