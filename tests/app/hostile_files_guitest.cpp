// Hostile and damaged files met by the main window: pictures too large to hold or cut short.
#include <functional>
#include <string>
#include <vector>

#include <wx/file.h>
#include <wx/mstream.h>
#include <wx/quantize.h>
#include <wx/stdpaths.h>

#include "guitest.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Encode(const wxImage& picture, wxBitmapType type)
{
    return EncodePicture(picture, type);
}

// The colour depends on x alone: red is 7x and blue 3x, both modulo 256, and green is 90. Column 5
// is therefore (35, 90, 15), which lets a test recognise the picture by one pixel.
wxImage Stripes(int width, int height)
{
    wxImage image(width, height);
    for (int x = 0; x < width; ++x) image.SetRGB(wxRect(x, 0, 1, height), (x * 7) & 0xff, 90, (x * 3) & 0xff);
    return image;
}

// Overwrites four bytes from offset at, most significant first when big is set. 100000 is
// 0x000186A0, so it is written as 00 01 86 A0, or as A0 86 01 00 when big is false. There is no
// range check: at + 3 has to lie inside b.
void Put32(Bytes& b, size_t at, std::uint32_t v, bool big)
{
    for (int i = 0; i < 4; ++i) b[at + (big ? 3 - i : i)] = (v >> (8 * i)) & 0xff;
}
void Put16(Bytes& b, size_t at, unsigned v, bool big)
{
    b[at + (big ? 1 : 0)] = v & 0xff;
    b[at + (big ? 0 : 1)] = (v >> 8) & 0xff;
}

// In a PNG the 8-byte signature and the length and type of the first chunk take 16 bytes, so the
// width is at 16 and the height at 20, both big-endian. The pixel data stays that of a 40 x 30
// picture and the checksum of the chunk is not recomputed.
Bytes HugePng()
{
    Bytes b = Encode(Stripes(40, 30), wxBITMAP_TYPE_PNG);
    Put32(b, 16, 100000, true);
    Put32(b, 20, 100000, true);
    return b;
}
// The BMP file header takes 14 bytes and the size field of the next header 4, which puts the width
// at 18 and the height at 22, little-endian.
Bytes HugeBmp()
{
    Bytes b = Encode(Stripes(40, 30), wxBITMAP_TYPE_BMP);
    Put32(b, 18, 100000, false);
    Put32(b, 22, 100000, false);
    return b;
}
// The screen width and height follow the 6-byte GIF signature as 16-bit little-endian numbers, so
// 65535 is the largest claim the format allows. Only this screen size is changed, and the frame
// inside still says 40 x 30.
Bytes HugeGif()
{
    Bytes b = Encode(Stripes(40, 30), wxBITMAP_TYPE_GIF);
    Put16(b, 6, 65535, false);
    Put16(b, 8, 65535, false);
    return b;
}
// Looks for the baseline frame marker FF C0. After it come two bytes of length and one of
// precision, so the height is at i + 5 and the width at i + 7, big-endian.
Bytes HugeJpeg()
{
    Bytes b = Encode(Stripes(40, 30), wxBITMAP_TYPE_JPEG);
    // Starts behind the two-byte marker that opens a JPEG. The bound keeps i + 8, the last byte
    // written, inside the data. If there is no such marker, the bytes are returned unchanged.
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            Put16(b, i + 5, 65535, true);
            Put16(b, i + 7, 65535, true);
            break;
        }
    return b;
}
// Keeps the first two thirds of the file. The header at the front survives with its true 300 x 200
// size, so these cases reach the decoding of the pixels instead of being refused for their size.
Bytes Cut(wxBitmapType type)
{
    Bytes b = Encode(Stripes(300, 200), type);
    b.resize(b.size() * 2 / 3);
    return b;
}

// The name serves three times: as the file written to disk, as the quoted name expected in the
// error, and, with its dots replaced, as the name of the test. The message is only a fragment of
// the expected error.
struct PictureCase {
    const char* name;
    std::function<Bytes()> make;
    const char* message;
};

class HostilePicture : public FrameTest, public testing::WithParamInterface<PictureCase>
{
protected:
    TempDir dir;
};

TEST_P(HostilePicture, IsRefusedWithAMessageAndTheCanvasKeepsItsPicture)
{
    // A good picture is loaded and turned first, so there is a state to lose. The bitmap size is
    // taken after the angle is set, and a refused load that still rebuilt the canvas from other
    // data would show up against it.
    const wxString good = dir.File("good.png");
    ASSERT_TRUE(Stripes(60, 40).SaveFile(good, wxBITMAP_TYPE_PNG));
    Context().LoadPicture(good);
    Doc().SetAngle(30);
    const wxSize bitmap = canvas->GetBitmap().GetSize();

    const wxString path = dir.File(GetParam().name);
    const Bytes bytes = GetParam().make();
    // The temporary wxFile is closed at the end of this statement, so the bytes are on disk before
    // LoadPicture opens the path.
    ASSERT_TRUE(wxFile(path, wxFile::write).Write(bytes.data(), bytes.size()));
    {
        LogCapture log;
        Context().LoadPicture(path);
        // Has to be an ASSERT, because the next lines read errors[0]. Exactly one error also means
        // the user is not told twice about the same file.
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(GetParam().message), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(std::string("'") + GetParam().name + "'"), std::string::npos) << log.errors[0];
    }
    ASSERT_TRUE(Doc().Picture().IsOk());
    EXPECT_EQ(Doc().Picture().GetSize(), wxSize(60, 40));
    EXPECT_EQ(Doc().Picture().GetRed(5, 5), (5 * 7) & 0xff);
    EXPECT_EQ(canvas->GetBitmap().GetSize(), bitmap);
}

// A real strip of 40000 x 100 pixels, small as a file and decodable: turned into a bitmap it
// would pass the 32767-pixel side of a GTK 3 bitmap, where wxBitmap crashes the program.
Bytes LongStrip()
{
    return Encode(Stripes(40000, 100), wxBITMAP_TYPE_PNG);
}

INSTANTIATE_TEST_SUITE_P(
    All, HostilePicture,
    testing::Values(PictureCase{"huge.png", HugePng, "100000 x 100000 pixels"},
                    PictureCase{"huge.bmp", HugeBmp, "100000 x 100000 pixels"},
                    PictureCase{"huge.gif", HugeGif, "65535 x 65535 pixels"},
                    PictureCase{"huge.jpg", HugeJpeg, "65535 x 65535 pixels"},
                    PictureCase{"strip.png", LongStrip, "is too large: 40000 x 100 pixels"},
                    PictureCase{"cut.png", [] { return Cut(wxBITMAP_TYPE_PNG); }, "is damaged or incomplete"},
                    PictureCase{"cut.jpg", [] { return Cut(wxBITMAP_TYPE_JPEG); }, "is damaged or incomplete"},
                    PictureCase{"cut.gif", [] { return Cut(wxBITMAP_TYPE_GIF); }, "is damaged or incomplete"},
                    PictureCase{"cut.bmp", [] { return Cut(wxBITMAP_TYPE_BMP); }, "is damaged or incomplete"}),
    [](const testing::TestParamInfo<PictureCase>& info) {
        // gtest allows only letters, digits and underscores in a test name, so huge.png becomes
        // huge_png.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '.')
                c = '_';
        return name;
    });

// The diagonal is the square root of 32000² + 100², about 32000.2, which leaves room below 32767.
// This is the accepting side of the limit that strip.png is refused by.
TEST_F(FrameTest, TheLargestStripTheCanvasCanTurnLoadsAndTurns)
{
    // 32000 x 100: its diagonal stays under the bitmap side, at every angle.
    TempDir dir;
    const wxString path = dir.File("wide.png");
    ASSERT_TRUE(Stripes(32000, 100).SaveFile(path, wxBITMAP_TYPE_PNG));
    LogCapture log;
    Context().LoadPicture(path);
    EXPECT_TRUE(log.errors.empty());
    ASSERT_TRUE(canvas->GetBitmap().IsOk());
    EXPECT_EQ(canvas->GetBitmap().GetWidth(), 32001);
    // At 1 degree the turned picture is about 32000 cos 1° + 100 sin 1°, or 31997 pixels wide.
    Doc().SetAngle(1);
    EXPECT_TRUE(canvas->GetBitmap().IsOk());
    EXPECT_LE(canvas->GetBitmap().GetWidth(), 32767);
}

} // namespace

// --- Hostile and damaged projects, through Open Project ---

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "persist/scratch.h"

namespace {

// The main window with the temporary folder (TMPDIR, which the standard paths read) in a folder
// of the test's own.
class HostileProject : public TempFolderFrameTest
{
protected:
    void SetUp() override
    {
        // Checked before the base class sets anything up, so a machine without Python skips the
        // test without building the main window. GTEST_SKIP returns from SetUp at once.
        if (!scratch::HavePython())
            GTEST_SKIP() << "python3 with zipfile is needed to make archives as a standard tool does";
        TempFolderFrameTest::SetUp();
    }

    void Open(const wxString& path)
    {
        // The command is looked up by its label and sent through the menu, so the test takes the
        // user's route. wxTEST_DIALOG answers the file dialog with path and fails the test if that
        // dialog does not appear.
        const int id = frame->GetMenuBar()->FindMenuItem("&File", "Open Project");
        wxTEST_DIALOG(SendMenu(frame, id), ExpectFileDialog(path));
    }
    // Open after answering No to the question that a project with changes gets first.
    void OpenDiscardingChanges(const wxString& path)
    {
        const int id = frame->GetMenuBar()->FindMenuItem("&File", "Open Project");
        // The expectations are met in the order given: first the question, then the file dialog.
        // This form is only for a project with changes; without them the question would not come
        // and the test would fail.
        wxTEST_DIALOG(SendMenu(frame, id), wxExpectModal<wxMessageDialog>(wxNO), ExpectFileDialog(path));
    }

    // python3 text for a bytes literal holding bytes.
    static std::string PyBytes(const std::string& bytes)
    {
        // Every byte is escaped, printable or not, so quotes, line ends and zero bytes pass
        // through the Python source intact: "A\n" becomes b'\x41\x0a'.
        std::string literal = "b'";
        // The loop variable is unsigned so that a byte such as E9 is formatted as e9 and not
        // sign-extended to ffffffe9.
        for (unsigned char c : bytes) literal += wxString::Format("\\x%02x", c).ToStdString();
        return literal + "'";
    }
};

// One row of the table: the raw bytes of the two text files and what must be seen after opening
// them. The angle is given twice because the document keeps the number from the file while the
// spin control holds it within its range.
struct DamagedProject {
    const char* what;
    // A std::string instead of a C string, because the BinaryJunk row holds zero bytes, which
    // would end a plain literal early.
    std::string calib;
    std::string data;
    double angle;
    int angleSpin;
    int decimals;
    const char* gridChoice;
    std::vector<const char*> names;
};

class DamagedProjectFiles : public HostileProject, public testing::WithParamInterface<DamagedProject>
{ };

// Damaged text files, in an archive as a standard zip tool writes it: the project opens with
// what they hold, the controls in their ranges, the package list in step, nothing read past an end.
TEST_P(DamagedProjectFiles, OpenWithWhatTheyHold)
{
    const DamagedProject& c = GetParam();
    const std::string zip = work->File("damaged.tdp").ToStdString();
    // One entry is deflated and the other stored, so each row passes through both ways a zip
    // archive commonly holds its data.
    ASSERT_TRUE(scratch::MakeZip(zip, "z.writestr('calib.txt', " + PyBytes(c.calib) +
                                          ", zipfile.ZIP_DEFLATED)\n"
                                          "z.writestr('data.txt', " +
                                          PyBytes(c.data) + ", zipfile.ZIP_STORED)\n"));
    LogCapture log;
    Open(zip);
    // The streamed text is evaluated only when the check fails, and then errors has a first
    // element to read.
    EXPECT_TRUE(log.errors.empty()) << log.errors[0];
    // Compare the row ChoicesBeyondTheirItems: the file says 100000, the document keeps 100000 and
    // the spin control shows 360.
    EXPECT_EQ(Doc().Settings().angle, c.angle);
    EXPECT_EQ(frame->m_bitmapAngleSpin->GetValue(), c.angleSpin);
    EXPECT_EQ(Doc().Settings().decimals, c.decimals);
    EXPECT_EQ(frame->m_decimalSpin->GetValue(), c.decimals);
    EXPECT_EQ(frame->m_showGridChoice->GetStringSelection(), c.gridChoice);
    // Two screen and two real calibration points must exist whatever the file held, even when it
    // was empty or ended after a few lines.
    ASSERT_EQ(TestState(Doc()).settings.calibScreen.size(), 2u);
    ASSERT_EQ(TestState(Doc()).settings.calibReal.size(), 2u);
    // The document and the list box are both checked against the row, so neither can get ahead of
    // the other. They are ASSERTs because the loop below indexes by this count.
    ASSERT_EQ(TestState(Doc()).packages.size(), c.names.size());
    ASSERT_EQ(frame->m_packageList->GetCount(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i)
        EXPECT_EQ(frame->m_packageList->GetString(i), wxString::FromUTF8(c.names[i]));
    // A damaged project still becomes the current one, with its own path.
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), wxString(zip));
}

// A sound data file: one package named A, its two type numbers and two colours, then a count of
// one and the point 1, 2 separated by a tab. Rows that damage the calibration use it, so that
// package A must still appear.
const std::string kGoodData = "1\nA\n0\n0\nrgb(1, 2, 3)\nrgb(4, 5, 6)\n1\n1\t2\n\n";
// A sound calibration. The first line is the angle, the second the grid choice and the third the
// decimals; the last four lines are points. The rows that damage the data use it, which is why
// they expect angle 0, 2 decimals and "Both".
const std::string kGoodCalib = "0\n0\n2\n0\n0\n0\n10\t10\n100\t100\n10\t10\n100\t100";

// Grid choices 0, 1 and 2 read as Both, X-Axes and Y-Axes, and numbers outside the list, such as 7
// or -1, as None. Decimals are held to 0 through 10: 1000000000 gives 10 and -3 gives 0. Text that
// is no number counts as 0, while "4" followed by a stray byte still gives 4. An empty calibration
// leaves the reset values, 2 decimals and None. The first field is also the test name, so it must
// be a plain identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedProjectFiles,
    testing::Values(
        DamagedProject{"EmptyCalibration", "", kGoodData, 0, 0, 2, "None", {"A"}},
        DamagedProject{"SixLineCalibration", "30\n1\n3\n2\n0\n0\n", kGoodData, 30, 30, 3, "X-Axes", {"A"}},
        DamagedProject{
            "HugeDecimals", "0\n0\n1000000000\n0\n0\n0\n1\t2\n3\t4\n5\t6\n7\t8\n", kGoodData, 0, 0, 10, "Both", {"A"}},
        DamagedProject{
            "EightLineCalibration", "30\n2\n3\n1\n0\n0\n5\t5\n50\t60\n", kGoodData, 30, 30, 3, "Y-Axes", {"A"}},
        DamagedProject{"NegativeDecimals", "0\n0\n-3\n", kGoodData, 0, 0, 0, "Both", {"A"}},
        DamagedProject{"ChoicesBeyondTheirItems", "100000\n7\n2\n-4\n", kGoodData, 100000, 360, 2, "None", {"A"}},
        DamagedProject{"CalibrationNotNumbers", "abc\nx\ny\nz\n", kGoodData, 0, 0, 0, "Both", {"A"}},
        DamagedProject{"AngleBeyondTheSpin", "-1000\n-1\n2\n9\n", kGoodData, -1000, -360, 2, "None", {"A"}},
        DamagedProject{"CalibrationNotUtf8", "4\xE9\n1\xFF\n2\n0\n", kGoodData, 4, 4, 2, "X-Axes", {"A"}},
        DamagedProject{"EmptyData", kGoodCalib, "", 0, 0, 2, "Both", {}},
        DamagedProject{"HugeCounts",
                       kGoodCalib,
                       "2147483647\nA\n0\n0\nrgb(1, 2, 3)\nbad\n2147483647\n1\t2\n3",
                       0,
                       0,
                       2,
                       "Both",
                       {"A"}},
        DamagedProject{"CountOnly", kGoodCalib, "2147483647\n", 0, 0, 2, "Both", {}},
        DamagedProject{"TruncatedPackage", kGoodCalib, "2\nA\n1\n", 0, 0, 2, "Both", {"A"}},
        DamagedProject{
            "CrLfLineEnds", kGoodCalib, "1\r\nA\r\n0\r\n0\r\nred\r\nred\r\n1\r\n1 2\r\n\r\n", 0, 0, 2, "Both", {"A"}},
        DamagedProject{
            "DamagedColoursAndTypes", kGoodCalib, "1\nA\n5\n-2\nnot a colour\n\n0\n\n", 0, 0, 2, "Both", {"A"}},
        DamagedProject{"DataNotUtf8",
                       kGoodCalib,
                       "1\nCaf\xE9\n0\n0\nrgb(1, 2, 3)\nrgb(1, 2, 3)\n0\n\n",
                       0,
                       0,
                       2,
                       "Both",
                       {"Caf\xC3\xA9"}},
        // Bytes that decode past U+10FFFF: without care the number reader and the list box stop on
        // a library assertion (a dialog in the program).
        DamagedProject{"UnencodableCharacters",
                       "\xF4\x96\x91\x99\n1\n\xF4\x96\x91\x99"
                       "3\n",
                       "1\n\xF4\x96\x91\x99\n0\n0\nred\nred\n0\n\n",
                       0,
                       0,
                       0,
                       "X-Axes",
                       {"\xEF\xBF\xBD"}},
        DamagedProject{"BinaryJunk",
                       std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                       std::string("\0\0\0\xff\xfe", 5),
                       0,
                       0,
                       0,
                       "Both",
                       {}}),
    [](const testing::TestParamInfo<DamagedProject>& info) { return std::string(info.param.what); });

// An archive without the project's files: the reset, empty project, and nothing reported.
TEST_F(HostileProject, AForeignArchiveOpensAsAnEmptyProject)
{
    const std::string zip = work->File("foreign.tdp").ToStdString();
    // The calib.txt in the subfolder must not be taken for the project's own. If it were, the
    // angle below would be 90 instead of 0.
    ASSERT_TRUE(scratch::MakeZip(zip, "z.writestr('readme.txt', 'not a project')\n"
                                      "z.writestr('sub/calib.txt', '90')\n"));
    // Gives the project a change, which brings up the question that OpenDiscardingChanges answers,
    // and a package that the opening has to clear away.
    Doc().AddPackage("before");
    LogCapture log;
    OpenDiscardingChanges(zip);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(frame->m_packageList->GetCount(), 0u);
    EXPECT_TRUE(TestState(Doc()).packages.empty());
    EXPECT_EQ(Doc().Settings().angle, 0);
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), wxString(zip));
}

// A project whose picture claims 100000 x 100000 pixels: refused from its header with a
// message, and the rest of the project opens.
TEST_F(HostileProject, AHugePictureIsRefusedAndTheRestOpens)
{
    const std::string zip = work->File("huge.tdp").ToStdString();
    const Bytes png = HugePng();
    // The calibration asks for 4 decimals, which differs from the 2 of a reset project, so the
    // check below proves that this entry was really read.
    ASSERT_TRUE(scratch::MakeZip(zip, "z.writestr('calib.txt', " + PyBytes("0\n0\n4\n0\n0\n0\n") +
                                          ")\n"
                                          "z.writestr('image.png', " +
                                          PyBytes(std::string(png.begin(), png.end())) +
                                          ")\n"
                                          "z.writestr('data.txt', " +
                                          PyBytes(kGoodData) + ")\n"));
    LogCapture log;
    Open(zip);
    // The refused picture gives one error and no more; the entries that could be read must not add
    // any.
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("'image.png' is too large: 100000 x 100000 pixels"), std::string::npos)
        << log.errors[0];
    EXPECT_FALSE(Doc().Picture().IsOk());
    EXPECT_EQ(Doc().Settings().decimals, 4);
    EXPECT_EQ(TestState(Doc()).packages.size(), 1u);
}

// A project whose picture entry no decoder reads: the library's message names the entry in the
// project, never the temporary folder the archive was unpacked into.
TEST_F(HostileProject, MessagesNameTheProjectNotTheFolderItWasUnpackedIn)
{
    const std::string zip = work->File("junk.tdp").ToStdString();
    ASSERT_TRUE(scratch::MakeZip(zip, "z.writestr('calib.txt', " + PyBytes("0\n0\n4\n0\n0\n0\n") +
                                          ")\nz.writestr('image.png', 'not a picture at all')\n"
                                          "z.writestr('data.txt', " +
                                          PyBytes(kGoodData) + ")\n"));
    LogCapture log;
    Open(zip);
    ASSERT_FALSE(log.messages.empty());
    // Asked for at run time, since the fixture moves the temporary folder for each test.
    const std::string temp = wxStandardPaths::Get().GetTempDir().ToStdString();
    // Two different conditions: no message at all may contain the unpacking folder, but it is
    // enough that one of them names the entry and its project.
    bool named = false;
    for (const std::string& m : log.messages) {
        EXPECT_EQ(m.find(temp + "/Temp"), std::string::npos) << m;
        named = named || m.find("\"image.png\" in \"" + zip + "\"") != std::string::npos;
    }
    EXPECT_TRUE(named) << testing::PrintToString(log.messages);
    EXPECT_EQ(TestState(Doc()).packages.size(), 1u);
}

// A bomb of a few kilobytes that would unpack to 50 MB, opened with the temporary folder on a
// tmpfs of 8 MB: the extraction stops at the free space with a message that says so and how much
// the archive needs, and Open Project fails
// as after any incomplete extraction: the current project and its path stay, and the staging
// folder is removed with the entries before the bomb.
TEST_F(HostileProject, ABombStopsAtTheFreeSpaceOfTheTemporaryFolder)
{
    const std::string small = work->File("small-temp").ToStdString();
    mkdir(small.c_str(), 0700);
    // The mount is tried only as root, since the first condition short-circuits. A refused mount,
    // as in a restricted container, skips the test as well.
    if (geteuid() != 0 || mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8m,mode=0700") != 0)
        GTEST_SKIP() << "only root can mount the small temporary folder";
    // Set only after the mount has succeeded. The archive itself lies in work, outside the tmpfs,
    // so the 8 MB are there for the unpacked entries alone.
    setenv("TMPDIR", small.c_str(), 1);

    const std::string zip = work->File("bomb.tdp").ToStdString();
    // The bomb is written last, so two small entries come before it and the cleanup has something
    // to remove. The doubled backslashes leave the \n for Python to interpret.
    ASSERT_TRUE(scratch::MakeZip(zip, "z.writestr('calib.txt', '0\\n0\\n5\\n0\\n0\\n0\\n', zipfile.ZIP_DEFLATED)\n"
                                      "z.writestr('data.txt', " +
                                          PyBytes(kGoodData) +
                                          ", zipfile.ZIP_DEFLATED)\n"
                                          "z.writestr('image.png', b'\\0' * 50000000, zipfile.ZIP_DEFLATED)\n"));
    const wxString current = work->File("current.tdp");
    // Path, package and decimals are given values of their own. The 3 decimals differ both from
    // the 5 in the archive and from the 2 of a reset project, so a half-done load and a reset
    // would each be noticed.
    FrameTestAccess::projectPath(*frame) = current;
    Doc().AddPackage("current");
    Doc().SetDecimals(3);
    {
        LogCapture log;
        OpenDiscardingChanges(zip);
        // Running out of room is reported once, not once more for the failed opening.
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("There is not enough room in the temporary folder '" + small + "' to open"),
                  std::string::npos)
            << log.errors[0];
        EXPECT_NE(log.errors[0].find("it needs 50 MB, and 8 MB are free."), std::string::npos) << log.errors[0];
    }
    EXPECT_EQ(Doc().Settings().decimals, 3);
    EXPECT_EQ(frame->m_decimalSpin->GetValue(), 3);
    ASSERT_EQ(TestState(Doc()).packages.size(), 1u);
    EXPECT_EQ(TestState(Doc()).packages[0].name, "current");
    EXPECT_EQ(frame->m_packageList->GetCount(), 1u);
    EXPECT_FALSE(Doc().Picture().IsOk());
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), current);
    // Looked at before the unmount, since afterwards the path would show the empty folder under
    // the mount and the check would prove nothing.
    EXPECT_TRUE(scratch::Tree(small).empty());
    // MNT_DETACH takes the mount out of the tree at once, even if something still has a file open
    // in it, so the folder below it can be removed.
    umount2(small.c_str(), MNT_DETACH);
}

} // namespace
