// The settings beyond calib.txt: the project entry "calibex.txt" and the end of a calibration
// file, written, read back, read by the older readers, and passed over when damaged.
#include <gtest/gtest.h>

#include <cmath>

#include <wx/filename.h>

#include "core/numbers.h"
#include "persist/project.h"
#include "persist/scratch.h"
#include "persist/textformats.h"
#include "persist/zip.h"
#include "testfiles.h"

namespace {

// A turned chart (1 degree): X along (cos, sin), Y along (sin, -cos), 25 pixels a unit; positions
// at the ten decimals that clicks and the files keep.
wxRealPoint Turned(double u, double v)
{
    const double a = M_PI / 180;
    auto kept = [](double x) { return ReadCDouble(FormatNumber(x, 10)); };
    return wxRealPoint(kept(80 + 25 * (u * std::cos(a) + v * std::sin(a))),
                       kept(450 + 25 * (u * std::sin(a) - v * std::cos(a))));
}

CalibrationSettings AxisSettings()
{
    CalibrationSettings s;
    s.decimals = 3;
    s.xDate = true;
    s.yLog = true;
    s.axesGrid = true;
    s.axisKind = true;
    AxisPoints& p = s.axisPoints;
    p.x1 = Turned(0, 0);
    p.x2 = Turned(12, 0);
    p.y1 = Turned(0, 1);
    p.y2 = Turned(0, 13);
    p.valueX1 = 1709596800;              // 2024-03-05
    p.valueX2 = 1709596800 + 12 * 86400; // twelve days on
    p.valueY1 = 10;
    p.valueY2 = 1e13 / 3;
    s.calibScreen.clear();
    s.calibReal.clear();
    return s;
}

std::vector<DataPackage> OnePackage()
{
    DataPackage a;
    a.name = "Rain";
    a.groupColour = wxColour(1, 2, 3);
    a.markerColour = wxColour(4, 5, 6);
    a.screenPoints = {Turned(2, 3), Turned(11, 12)};
    return {a};
}

// Writes a project, lets change edit its unpacked folder, and packs it again.
std::string EditedProject(const scratch::Folder& dir, const CalibrationSettings& settings,
                          const std::function<void(const std::string& folder)>& change)
{
    const std::string written = dir / "written.tdp";
    EXPECT_TRUE(WriteProjectArchive(written, dir.Path(), OnePackage(), settings, wxImage()));
    const std::string folder = dir / "unpacked";
    wxFileName::Mkdir(folder);
    EXPECT_TRUE(ExtractZipFiles(written, folder));
    change(folder);
    const std::string edited = dir / "edited.tdp";
    wxString error;
    EXPECT_TRUE(WriteZipReplacing(edited, folder, &error)) << error;
    return edited;
}

TEST(CalibrationExtra, AnAxisCalibrationWithDatesIsReadBackAndOlderReadersGetTheNearestTwoPoints)
{
    scratch::Folder dir;
    const CalibrationSettings settings = AxisSettings();
    const std::string path = dir / "axis.tdp";
    ASSERT_TRUE(WriteProjectArchive(path, dir.Path(), OnePackage(), settings, wxImage()));
    ProjectFiles files;
    ASSERT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Read);
    EXPECT_EQ(files.settings, settings);

    // An older reader reads calib.txt and data.txt alone: the points near the axes convert to
    // near values through the two points it finds there.
    const std::string folder = dir / "old";
    wxFileName::Mkdir(folder);
    ASSERT_TRUE(ExtractZipFiles(path, folder));
    std::vector<wxString> lines;
    ASSERT_TRUE(ReadTextLines(folder + "/calib.txt", lines));
    ASSERT_EQ(lines.size(), 10u);
    CalibrationSettings old;
    ApplyCalibrationFile(lines, old);
    EXPECT_FALSE(old.xLog); // a date axis is linear in its seconds
    EXPECT_TRUE(old.yLog);
    const Calibration two = old.MakeCalibration();
    const Calibration axis = settings.MakeCalibration();
    // Along the X axis the X values, along the Y axis the Y values agree.
    for (double u : {1.0, 5.5, 10.0}) {
        const wxRealPoint p = Turned(u, 0);
        EXPECT_NEAR(two.ToReal(p.x, p.y).x, axis.ToReal(p.x, p.y).x, 1e-3) << u;
        const wxRealPoint q = Turned(0, u);
        EXPECT_NEAR(std::log10(two.ToReal(q.x, q.y).y), std::log10(axis.ToReal(q.x, q.y).y), 1e-9) << u;
    }
    std::vector<DataPackage> packages;
    ASSERT_TRUE(ReadDataFileText(folder + "/data.txt", packages));
    EXPECT_EQ(FormatDataFile(packages), FormatDataFile(OnePackage()));

    // The entry keeps every digit, also of values far below the ten decimals of calib.txt.
    CalibrationSettings tiny = settings;
    tiny.axisPoints.valueY1 = 1.5e-12;
    tiny.axisPoints.x2.x += 1.0 / 3;
    ASSERT_TRUE(WriteProjectArchive(path, dir.Path(), OnePackage(), tiny, wxImage()));
    ASSERT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Read);
    EXPECT_EQ(files.settings, tiny);
}

TEST(CalibrationExtra, AProjectWithoutTheEntryOpensAsBeforeAndIsWrittenAsBefore)
{
    scratch::Folder dir;
    CalibrationSettings settings;
    settings.xLog = true;
    settings.calibScreen = {wxRealPoint(1, 2), wxRealPoint(300, 400)};
    settings.calibReal = {wxRealPoint(1, 0), wxRealPoint(1000, 30)};
    const std::string path = dir / "plain.tdp";
    ASSERT_TRUE(WriteProjectArchive(path, dir.Path(), OnePackage(), settings, wxImage()));
    const std::string folder = dir / "plain";
    wxFileName::Mkdir(folder);
    ASSERT_TRUE(ExtractZipFiles(path, folder));
    EXPECT_FALSE(wxFileExists(folder + "/" + kCalibrationExtraEntry));
    ProjectFiles files;
    ASSERT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Read);
    EXPECT_EQ(files.settings, settings);
    EXPECT_FALSE(files.settings.axisKind);
}

TEST(CalibrationExtra, ADamagedOrForeignEntryIsPassedOverWithAMessageNamingIt)
{
    const CalibrationSettings settings = AxisSettings();
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"foreign", "SomethingElse 1\nx-scale date\n"},
        {"newer version", "TolvekCalibration 2\nx-scale date\n"},
        {"unknown scale", "TolvekCalibration 1\nx-scale weekly\n"},
        {"unknown setting", "TolvekCalibration 1\ncolour red\n"},
        {"value missing", "TolvekCalibration 1\nkind axis\npoints 4\nx1 0\t0\nx2 100\t0\ny1 0\t0\ny2 0\t100\n"
                          "value-x1 0\nvalue-x2 1\nvalue-y1 0\n"},
        {"parallel axes", "TolvekCalibration 1\nkind axis\npoints 4\nx1 0\t0\nx2 100\t0\ny1 0\t10\ny2 100\t10\n"
                          "value-x1 0\nvalue-x2 1\nvalue-y1 0\nvalue-y2 1\n"},
        {"number damaged", "TolvekCalibration 1\nkind axis\npoints 4\nx1 0\t0\nx2 100\t0\ny1 0\t0\ny2 0\t100\n"
                           "value-x1 0\nvalue-x2 1x\nvalue-y1 0\nvalue-y2 1\n"},
        {"binary", "\x89PNG\r\n\x1a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch::Folder dir;
        const std::string path = EditedProject(
            dir, settings, [&](const std::string& folder) { PutBytes(folder + "/" + kCalibrationExtraEntry, c.text); });
        // What calib.txt alone gives.
        CalibrationSettings expected;
        std::vector<wxString> lines = FormatCalibrationFile(settings);
        ApplyCalibrationFile(lines, expected);
        LogCapture log;
        ProjectFiles files;
        ASSERT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Read);
        EXPECT_TRUE(log.Contains("calibex.txt")) << c.name;
        EXPECT_EQ(files.settings, expected);
        EXPECT_FALSE(files.settings.axisKind);
        EXPECT_EQ(files.packages.size(), 1u);
    }
}

TEST(CalibrationExtra, CalibrationFileCarriesTheNewSettingsAndTheOldFormStillReads)
{
    const CalibrationSettings settings = AxisSettings();
    const std::vector<wxString> lines = FormatFullCalibrationFile(settings);
    ASSERT_GT(lines.size(), 10u);
    CalibrationSettings read;
    EXPECT_TRUE(ApplyFullCalibrationFile(lines, read).Read());
    EXPECT_EQ(read, settings);
    // The old reader of the same lines: the first ten, the two-point form.
    CalibrationSettings old;
    ApplyCalibrationFile(lines, old);
    EXPECT_FALSE(old.axisKind);
    EXPECT_EQ(old.calibScreen.size(), 2u);
    // A file of the old form read by the new reader: as before, and any date scale or axis
    // calibration held before is given up for the file's two points.
    CalibrationSettings plain;
    plain.calibScreen = {wxRealPoint(5, 6), wxRealPoint(70, 80)};
    CalibrationSettings into = settings;
    EXPECT_TRUE(ApplyFullCalibrationFile(FormatCalibrationFile(plain), into).Read());
    EXPECT_FALSE(into.axisKind);
    EXPECT_FALSE(into.xDate);
    EXPECT_EQ(into.calibScreen, plain.calibScreen);
    // Damaged extra lines: the old lines are applied, the rest is not.
    std::vector<wxString> damaged = lines;
    damaged[11] = "x-scale sideways";
    CalibrationSettings partly;
    EXPECT_TRUE(ApplyFullCalibrationFile(damaged, partly).extraIgnored);
    EXPECT_FALSE(partly.axisKind);
}

} // namespace
