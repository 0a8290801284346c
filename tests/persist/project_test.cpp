// A project written and read without a window.
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/log.h>

#include "persist/project.h"
#include "persist/scratch.h"
#include "persist/textformats.h"

namespace {

std::vector<DataPackage> SamplePackages()
{
    DataPackage a;
    a.name = "Tea";
    a.dataType = PointsData;
    a.polygonType = ClosedPolygon;
    a.groupColour = wxColour(1, 2, 3);
    a.markerColour = wxColour(4, 5, 6);
    a.screenPoints = {wxRealPoint(10.5, 20.25), wxRealPoint(30, 40)};
    DataPackage b;
    b.name = "Empty";
    return {a, b};
}

} // namespace

TEST(ProjectArchive, WhatIsWrittenIsReadBack)
{
    wxInitAllImageHandlers();
    scratch::Folder dir;
    CalibrationSettings settings;
    settings.angle = 3;
    settings.gridMode = GridBoth;
    settings.decimals = 4;
    settings.packageShown = ShowAll;
    settings.yLog = true;
    settings.calibScreen = {wxRealPoint(1, 2), wxRealPoint(300, 400)};
    settings.calibReal = {wxRealPoint(0, 1), wxRealPoint(30, 1000)};
    wxImage picture(20, 10);
    picture.SetRGB(wxRect(0, 0, 20, 10), 255, 255, 255);
    picture.SetRGB(3, 4, 10, 20, 30);
    picture.SetMaskColour(255, 255, 255);

    const std::string path = dir / "sample.tdp";
    ASSERT_TRUE(WriteProjectArchive(path, dir.Path(), SamplePackages(), settings, picture));
    // The picture is handed back as it was given, mask and all.
    EXPECT_TRUE(picture.HasMask());

    ProjectFiles files;
    ASSERT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Read);
    EXPECT_EQ(FormatDataFile(files.packages), FormatDataFile(SamplePackages()));
    EXPECT_EQ(files.settings, settings);
    ASSERT_TRUE(files.picture.IsOk());
    EXPECT_EQ(files.picture.GetSize(), wxSize(20, 10));
    EXPECT_EQ(files.picture.GetRed(3, 4), 10);
    EXPECT_TRUE(files.picture.HasMask());
    // The entries are the three files a project holds, and nothing is left in the folder.
    EXPECT_EQ(scratch::Tree(dir.Path()), std::set<std::string>{"sample.tdp"});
}

TEST(ProjectArchive, WithoutAPictureThereIsNoPictureEntry)
{
    scratch::Folder dir;
    wxImage none;
    const std::string path = dir / "bare.tdp";
    ASSERT_TRUE(WriteProjectArchive(path, dir.Path(), SamplePackages(), CalibrationSettings(), none));
    ProjectFiles files;
    ASSERT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Read);
    EXPECT_FALSE(files.picture.IsOk());
    EXPECT_EQ(files.packages.size(), 2u);
}

TEST(ProjectArchive, AnArchiveThatDoesNotUnpackIsDamaged)
{
    scratch::Folder dir;
    const std::string path = dir / "broken.tdp";
    scratch::WriteBytes(path, "PK\x03\x04 not really");
    ProjectFiles files;
    wxLogNull quiet;
    EXPECT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Damaged);
    EXPECT_EQ(ReadProjectArchive(path, dir / "no such folder", files), ProjectRead::NoStagingFolder);
}
