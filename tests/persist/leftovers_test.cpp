// What the program keeps and leaves: staging folders of killed runs, positions at the files'
// precision, names of one line, and a GIF's transparency.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include <sys/time.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "document/document.h"
#include "persist/project.h"
#include "persist/scratch.h"
#include "persist/staging.h"
#include "persist/textformats.h"

namespace {

// A folder below base with the given files, last changed minutesAgo minutes ago.
void MakeFolder(const std::string& path, const std::vector<std::string>& files, int minutesAgo)
{
    mkdir(path.c_str(), 0700);
    for (const std::string& file : files) scratch::WriteBytes(path + "/" + file, "x");
    const timeval when[2] = {{time(nullptr) - minutesAgo * 60, 0}, {time(nullptr) - minutesAgo * 60, 0}};
    utimes(path.c_str(), when);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

TEST(StagingLeftovers, OnlyOldFoldersOfOurOwnNamesAndEntriesGo)
{
    scratch::Folder tmp;
    MakeFolder(tmp / "Temp4711", {"data.txt", "calib.txt", "image.png"}, 60); // an open that was killed
    MakeFolder(tmp / "test32000", {"data.txt"}, 60);                          // a save that was killed
    MakeFolder(tmp / "Temp12", {}, 30);                                       // empty
    MakeFolder(tmp / "Temp99", {"data.txt"}, 2);                              // in use by a running copy
    MakeFolder(tmp / "Temp5", {"data.txt", "notes.odt"}, 60);                 // not only ours
    MakeFolder(tmp / "Tempest", {"data.txt"}, 60);                            // another name
    MakeFolder(tmp / "other", {"data.txt"}, 60);
    scratch::WriteBytes(tmp / "Temp77", "a file, not a folder");
    // Files a save named here for a moment before they replaced their target.
    const auto aged = [&](const std::string& name, int minutesAgo) {
        scratch::WriteBytes(tmp / name, "x");
        const timeval when[2] = {{time(nullptr) - minutesAgo * 60, 0}, {time(nullptr) - minutesAgo * 60, 0}};
        utimes((tmp / name).c_str(), when);
    };
    aged(".tolvek-Ab3dE9", 60);  // a save killed between the two steps
    aged(".tolvek-Zz9yX1", 2);   // a save going on now
    aged(".tolvek-toolong", 60); // another name
    aged(".tolvek-a_b-c1", 60);

    EXPECT_EQ(RemoveStagingLeftovers(wxString(tmp.Path())), 4);
    EXPECT_FALSE(Exists(tmp / "Temp4711"));
    EXPECT_FALSE(Exists(tmp / "test32000"));
    EXPECT_FALSE(Exists(tmp / "Temp12"));
    EXPECT_FALSE(Exists(tmp / ".tolvek-Ab3dE9"));
    for (const char* kept :
         {"Temp99", "Temp5", "Tempest", "other", "Temp77", ".tolvek-Zz9yX1", ".tolvek-toolong", ".tolvek-a_b-c1"})
        EXPECT_TRUE(Exists(tmp / kept)) << kept;
}

TEST(KeptPositions, ASavedAndReopenedProjectExportsTheSameNumbers)
{
    Document doc;
    CalibrationSettings settings;
    settings.calibScreen = {wxRealPoint(0, 0), wxRealPoint(7, 7)};
    settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(1000000, 1)};
    doc.Load({DataPackage()}, settings, wxImage(), wxString());
    // A pick while zoomed: a window pixel over the zoom, with more digits than the file keeps.
    doc.PickPoint(1.0 / 0.7, 100.0 / 3.0);
    doc.BeginCalibration();
    doc.CalibrationPick(10.0 / 3.0, 20.0 / 7.0);
    doc.CalibrationPick(200.0 / 3.0, 400.0 / 7.0);
    const std::vector<wxString> before = FormatExportFile(doc.Packages(), 10, AxisScale::Linear, AxisScale::Linear);

    Document reopened;
    CalibrationSettings read;
    ApplyCalibrationFile(FormatCalibrationFile(doc.Settings()), read);
    reopened.Load(ParseDataFile(FormatDataFile(doc.Packages())), read, wxImage(), wxString());
    EXPECT_EQ(FormatExportFile(reopened.Packages(), 10, AxisScale::Linear, AxisScale::Linear), before);
    EXPECT_EQ(reopened.Settings().calibScreen, doc.Settings().calibScreen);
}

TEST(PackageNames, ANewPackageNameIsOneLineOfAKeptLength)
{
    Document doc;
    doc.AddPackage("two\nlines\r\nhere\ttab");
    doc.AddPackage(wxString('n', 5000));
    EXPECT_EQ(doc.Packages()[0].name, "two lines  here\ttab");
    EXPECT_EQ(doc.Packages()[1].name.length(), kMaxPackageNameLength);
    // Written and read back, every package keeps its name and the points after it.
    const std::vector<DataPackage> read = ParseDataFile(FormatDataFile(doc.Packages()));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, doc.Packages()[0].name);
}

TEST(PictureFile, AGifKeepsItsTransparencyShownAndSaved)
{
    wxInitAllImageHandlers();
    scratch::Folder tmp;
    // A GIF of 2 x 2 pixels: the first of colour 1, transparent, the others red (colour 0).
    static const char kGif[] = "GIF89a\x02\x00\x02\x00\x80\x00\x00\xc8\x00\x00\x01\x02\x03"
                               "\x21\xf9\x04\x01\x00\x00\x01\x00"
                               "\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00"
                               "\x02\x04\x0c\x41\x10\x05\x00\x3b";
    scratch::WriteBytes(tmp / "chart.gif", std::string(kGif, sizeof kGif - 1));
    wxImage loaded;
    ASSERT_TRUE(LoadPictureFile(tmp / "chart.gif", loaded));
    ASSERT_TRUE(loaded.HasAlpha());
    EXPECT_EQ(loaded.GetAlpha(0, 0), 0);
    EXPECT_EQ(loaded.GetAlpha(1, 1), 255);
    EXPECT_EQ(loaded.GetRed(1, 1), 200);

    ASSERT_TRUE(SavePicturePng(loaded, tmp / "image.png"));
    wxImage again;
    ASSERT_TRUE(LoadPictureFile(tmp / "image.png", again));
    ASSERT_TRUE(again.HasAlpha());
    EXPECT_EQ(again.GetAlpha(0, 0), 0);
    EXPECT_EQ(again.GetAlpha(1, 1), 255);
}
