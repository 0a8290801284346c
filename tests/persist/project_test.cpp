// A project written and read without a window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

#include <wx/image.h>
#include <wx/log.h>

#include "persist/project.h"
#include "persist/scratch.h"
#include "persist/textformats.h"
#include "persist/zip.h"
#include "testfiles.h"

namespace {

// One package with its fields filled in and one with only a name, so a package without points
// makes the trip as well. Each call builds equal values, so a test can write one list and compare
// what it reads with a fresh one.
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
    // wxImage reads and writes PNG through handlers that have to be registered first.
    wxInitAllImageHandlers();
    scratch::Folder dir;
    CalibrationSettings settings;
    settings.angle = 3;
    settings.gridMode = GridBoth;
    settings.decimals = 4;
    settings.packageShown = ShowAll;
    settings.yLog = true;
    settings.calibScreen = {wxRealPoint(1, 2), wxRealPoint(300, 400)};
    // The y values run from 1 to 1000, both above zero, as the logarithmic axis set above needs.
    settings.calibReal = {wxRealPoint(0, 1), wxRealPoint(30, 1000)};
    wxImage picture(20, 10);
    picture.SetRGB(wxRect(0, 0, 20, 10), 255, 255, 255);
    // The channels differ, so red and blue swapped on the way would give 30 instead of 10 in the
    // check of red below.
    picture.SetRGB(3, 4, 10, 20, 30);
    picture.SetMaskColour(255, 255, 255);

    const std::string path = dir / "sample.tdp";
    // The folder that receives the archive is also the one handed over for staging, so the listing
    // at the end of the test catches leftovers of the write and of the read.
    ASSERT_TRUE(WriteProjectArchive(path, dir.Path(), SamplePackages(), settings, picture));
    // The picture is handed back as it was given, mask and all.
    EXPECT_TRUE(picture.HasMask());

    ProjectFiles files;
    ASSERT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Read);
    // Packages are compared by their data file text, so a difference that this text does not show
    // goes unnoticed here.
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
    // A default-constructed wxImage is not IsOk(), which is how a project without a picture is
    // passed in.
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
    // The bytes start with the signature of a zip entry and go on as plain text, so looking at the
    // first four alone would take them for an archive.
    scratch::WriteBytes(path, "PK\x03\x04 not really");
    ProjectFiles files;
    wxLogNull quiet;
    EXPECT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Damaged);
    // The same broken file gives a different result here: the missing staging folder is reported
    // rather than the damage.
    EXPECT_EQ(ReadProjectArchive(path, dir / "no such folder", files), ProjectRead::NoStagingFolder);
}

namespace {

// A project archive of the given entries (name, bytes), packed as a save packs its folder.
void PackEntries(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    scratch::Folder folder;
    for (const auto& [name, bytes] : entries) scratch::WriteBytes(folder / name, bytes);
    ASSERT_TRUE(ZipFolder(path, folder.Path() + "/"));
}

// A data file of one package more than a data file may hold.
std::string TooManyPackages()
{
    std::string file = std::to_string(kMaxDataPackages + 1) + "\n";
    for (size_t i = 0; i <= kMaxDataPackages; ++i) file += "p\n0\n0\n\n\n0\n\n";
    return file;
}

} // namespace

// An entry present but not taken is named, beside the project read from the rest: a caller
// that writes the project back, or exports it, must know that it is not the project the file
// holds.
TEST(ProjectArchive, EntriesThatCouldNotBeReadAreNamed)
{
    wxInitAllImageHandlers();
    const std::string calib = "0\n0\n3\n0\n0\n0\n10\t200\n300\t20\n0\t0\n10\t10\n";
    const std::string data = "1\nTea\n0\n0\nred\nred\n1\n1\t2\n\n";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<wxString> refused;
        size_t packages; // read from the rest
    } cases[] = {
        {"everything read", {{"calib.txt", calib}, {"data.txt", data}}, {}, 1},
        {"data beyond the bounds", {{"calib.txt", calib}, {"data.txt", TooManyPackages()}}, {"data.txt"}, 0},
        {"foreign calibex.txt",
         {{"calib.txt", calib}, {"calibex.txt", "TolvekCalibration 99\n"}, {"data.txt", data}},
         {"calibex.txt"},
         1},
        {"picture that does not decode",
         {{"calib.txt", calib}, {"image.png", "not a picture"}, {"data.txt", data}},
         {"image.png"},
         1},
        {"picture and data",
         {{"image.png", "not a picture"}, {"data.txt", TooManyPackages()}},
         {"image.png", "data.txt"},
         0},
        {"calib.txt padded past its form",
         {{"calib.txt", calib + std::string(100000, '\n')}, {"data.txt", data}},
         {"calib.txt"},
         1},
        {"calib.txt that converts to no number",
         {{"calib.txt", "0\n0\n3\n0\n0\n0\n10\t200\n300\t20\n-1e308\t0\n1e308\t10\n"}, {"data.txt", data}},
         {"calib.txt"},
         1},
        {"calibex.txt padded past its form",
         {{"calib.txt", calib},
          {"calibex.txt", "TolvekCalibration 1\n" + std::string(100000, '\n')},
          {"data.txt", data}},
         {"calibex.txt"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch::Folder dir;
        const std::string path = dir / "p.tdp";
        PackEntries(path, c.entries);
        ProjectFiles files;
        LogCapture log;
        ASSERT_EQ(ReadProjectArchive(path, dir.Path(), files), ProjectRead::Read);
        EXPECT_EQ(files.refused, c.refused);
        EXPECT_EQ(files.packages.size(), c.packages);
        // Each refusal has said why.
        EXPECT_EQ(log.messages.empty(), c.refused.empty());
    }
}

// Whether the project file is still the one a window opened or saved: any other save replaces it
// by a rename (a new file, even of the same bytes within the same moment), an edit in place
// moves its time; a file that is gone takes nothing from anyone.
TEST(ProjectFileStamp, TellsAnotherSaveFromNone)
{
    scratch::Folder dir;
    const std::string path = dir / "p.tdp";
    struct Case {
        const char* what;
        void (*after)(const std::string& path);
        bool changed;
    } cases[] = {
        {"nothing done", [](const std::string&) {}, false},
        {"the same bytes renamed over it",
         [](const std::string& p) {
             scratch::WriteBytes(p + ".new", scratch::ReadBytes(p));
             std::rename((p + ".new").c_str(), p.c_str());
         },
         true},
        {"rewritten in place at the same size, a second later",
         [](const std::string& p) {
             struct stat info;
             stat(p.c_str(), &info);
             scratch::WriteBytes(p, "other bytes");
             const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + 1, info.st_mtim.tv_nsec}};
             utimensat(AT_FDCWD, p.c_str(), times, 0);
         },
         true},
        {"grown", [](const std::string& p) { scratch::WriteBytes(p, scratch::ReadBytes(p) + "!"); }, true},
        {"removed", [](const std::string& p) { std::remove(p.c_str()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch::WriteBytes(path, "the bytes!!");
        const FileStamp stamp = StampFile(path);
        ASSERT_TRUE(stamp.known);
        c.after(path);
        EXPECT_EQ(FileChangedSince(stamp), c.changed);
    }
    // Nothing known of a file that was not there: no change to report.
    const FileStamp none = StampFile(dir / "none.tdp");
    EXPECT_FALSE(none.known);
    scratch::WriteBytes(dir / "none.tdp", "since made");
    EXPECT_FALSE(FileChangedSince(none));
}

namespace {

// The pixels of a PNG file as Python's PIL reads them (Debian's python3-pil), RGB or RGBA rows.
std::string PilPixels(const std::string& path, std::string& mode)
{
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "sys.stdout.write(im.mode + chr(10)); sys.stdout.flush(); "
        "sys.stdout.buffer.write(im.tobytes())\" '" +
        path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::string();
    std::string out;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
    const size_t line = out.find('\n');
    mode = line == std::string::npos ? std::string() : out.substr(0, line);
    return line == std::string::npos ? std::string() : out.substr(line + 1);
}

} // namespace

TEST(PictureEntry, AStandardPngThatLibpngAndPilReadPixelForPixel)
{
    wxInitAllImageHandlers();
    scratch::Folder dir;
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
        wxImage picture(301, 203);
        unsigned seed = 7;
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x) {
                // Unsigned arithmetic wraps by definition, so the fixed seed gives the same
                // picture on every run.
                seed = seed * 1103515245u + 12345u;
                picture.SetRGB(x, y, seed >> 24, (seed >> 16) & 0xff, x < 150 ? 255 : (seed >> 8) & 0xff);
            }
        if (alpha) {
            // InitAlpha makes pixels of a mask colour transparent and the others opaque, so it has
            // to run before the mask is set below.
            picture.InitAlpha();
            // The cast wraps: x = 255 gives 255, x = 256 gives 0 and x = 300 gives 44.
            for (int x = 0; x < picture.GetWidth(); ++x) picture.SetAlpha(x, 5, static_cast<unsigned char>(x));
        }
        picture.SetMaskColour(255, 255, 255);
        const std::string path = dir / (alpha ? "alpha.png" : "rgb.png");
        ASSERT_TRUE(SavePicturePng(picture, path));

        // wxImage keeps alpha in an array of its own, while PIL hands out RGBA interleaved, so the
        // expected bytes are woven together pixel by pixel.
        std::string expected;
        const unsigned char* rgb = picture.GetData();
        for (int i = 0; i < picture.GetWidth() * picture.GetHeight(); ++i) {
            expected.append(reinterpret_cast<const char*>(rgb + 3 * i), 3);
            if (alpha)
                expected.push_back(static_cast<char>(picture.GetAlpha()[i]));
        }
        std::string mode;
        const std::string pil = PilPixels(path, mode);
        EXPECT_EQ(mode, alpha ? "RGBA" : "RGB");
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both strings, over 180,000
        // bytes each, on a mismatch.
        EXPECT_TRUE(pil == expected) << "PIL read other pixels";

        // Read back as a picture file is (libpng itself for plain RGB, the library otherwise),
        // and by the library's own PNG reader: the same pixels every way.
        wxImage read, library;
        ASSERT_TRUE(LoadPictureFile(path, read));
        ASSERT_TRUE(library.LoadFile(path, wxBITMAP_TYPE_PNG));
        for (const wxImage* image : {&read, &library}) {
            // The sizes have to agree before memcmp runs, or it could read past the end of the
            // smaller image.
            ASSERT_EQ(image->GetSize(), picture.GetSize());
            // GetData() holds RGB only: 61,103 pixels make 244,412 expected bytes with alpha, and
            // 244,412 / 4 * 3 = 183,309 are compared.
            EXPECT_EQ(std::memcmp(image->GetData(), picture.GetData(), expected.size() / (alpha ? 4 : 3) * 3), 0);
            EXPECT_EQ(image->HasAlpha(), alpha);
        }
        EXPECT_TRUE(read.HasMask());
    }
}
