/*
 * Checks reading and writing of a project's calibration file, data file, export and picture,
 * against both the document and the main window's controls. A test fills the document or puts
 * bytes into a file in a temporary folder, runs the read or write through the context, then
 * compares stored values, shown values and file bytes. Calibration is read before data, because
 * the real points of the data come from the calibration in force. Two parameterised tables feed
 * damaged files through the same reads: stored values may stay out of range while the controls
 * must show an item or number they have.
 */
#include <wx/ffile.h>
#include <wx/image.h>

#include <string>
#include <vector>

#include "guitest.h"
#include "persist/exportformats.h"
#include "testfiles.h"

namespace {

// Shared ground for the tests below, including the parameterised ones: helpers that put packages
// straight into the document and read a project back, and a temporary folder.
class Files : public FrameTest
{
protected:
    // Real points start as a copy of the screen points, so a test that needs them to differ must
    // set them itself. The returned reference points into the document's vector: use it before the
    // next AddPackage, which may move the packages.
    DataPackage& AddPackage(const wxString& name, std::vector<wxRealPoint> screen)
    {
        Doc().AddPackage(name);
        DataPackage& package = TestState(Doc()).packages.back();
        package.screenPoints = screen;
        package.realPoints = screen;
        // The points were written behind the document's back, so the change is announced for the
        // package just added, whose index is the count less one.
        Announce(DocumentChange::Points, static_cast<int>(TestState(Doc()).packages.size()) - 1);
        return package;
    }
    // Copied into a std::vector so that the rows compare directly with an expected list.
    std::vector<int> GridRows() const
    {
        const wxArrayInt rows = frame->m_dataGrid->GetSelectedRows();
        return std::vector<int>(rows.begin(), rows.end());
    }
    // What the project open does with the two text files.
    void Reopen(const wxString& calib, const wxString& data)
    {
        // Reset first: a file that does not exist changes nothing, so without this the old values
        // would still be there and a test could pass on what it had set itself.
        frame->ResetProject();
        Context().ReadCalibrationFile(calib);
        Context().ReadDataFile(data);
    }

    // Googletest builds a new fixture for each test, so file names such as data.txt can be used
    // again without meeting another test's files.
    TempDir dir;
};

// The project form read back: names, types, colours and points; the first package selected and
// shown; every package's selection its last point; real points from the calibration read first.
TEST_F(Files, ProjectRoundTripThroughTheMainWindow)
{
    // Screen (0, 0) .. (100, 200) stands for real (0, 0) .. (10, 20): real = screen / 10.
    TestState(Doc()).settings.calibScreen = {wxRealPoint(0, 0), wxRealPoint(100, 200)};
    TestState(Doc()).settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(10, 20)};
    // The name begins with a space and holds a tab, which must survive the reading, and the x of
    // the second point has ten decimals, which must come back equal.
    DataPackage& first = AddPackage(" lead\tname", {wxRealPoint(50, 20), wxRealPoint(12.3456789012, 7)});
    first.dataType = PointsData;
    first.polygonType = ClosedPolygon;
    first.groupColour = wxColour(10, 20, 30);
    first.markerColour = wxColour(200, 100, 0);
    AddPackage("empty", {});
    AddPackage("third", {wxRealPoint(1, 2), wxRealPoint(3, 4), wxRealPoint(5, 6)});
    // A copy, because Reopen replaces the packages that the references and the document hold.
    const std::vector<DataPackage> written = TestState(Doc()).packages;

    ASSERT_TRUE(Context().WriteCalibrationFile(dir.File("calib.txt")));
    ASSERT_TRUE(Context().WriteDataFile(dir.File("data.txt")));
    Reopen(dir.File("calib.txt"), dir.File("data.txt"));

    // Asserted rather than expected: the loop below indexes the packages and the list box by the
    // written count.
    ASSERT_EQ(TestState(Doc()).packages.size(), 3u);
    ASSERT_EQ(frame->m_packageList->GetCount(), 3u);
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        const DataPackage& read = TestState(Doc()).packages[i];
        EXPECT_EQ(read.name, written[i].name);
        EXPECT_EQ(frame->m_packageList->GetString(i), written[i].name);
        EXPECT_EQ(read.dataType, written[i].dataType);
        EXPECT_EQ(read.polygonType, written[i].polygonType);
        EXPECT_EQ(read.groupColour, written[i].groupColour);
        EXPECT_EQ(read.markerColour, written[i].markerColour);
        EXPECT_EQ(read.screenPoints, written[i].screenPoints);
        ASSERT_EQ(read.realPoints.size(), read.screenPoints.size());
        for (size_t j = 0; j < read.realPoints.size(); ++j) {
            // The screen value is stored as read, but the real one is calculated, so it is
            // compared within a few units in the last place. For example, screen x 50 gives real x
            // 5.
            EXPECT_DOUBLE_EQ(read.realPoints[j].x, read.screenPoints[j].x / 10) << j;
            EXPECT_DOUBLE_EQ(read.realPoints[j].y, read.screenPoints[j].y / 10) << j;
        }
        // The size is cast before the subtraction, so the package without points expects the
        // single row -1 and not an empty list. The three packages expect {1}, {-1} and {2}.
        EXPECT_EQ(read.selectedRows, std::vector<int>{static_cast<int>(read.screenPoints.size()) - 1});
    }

    EXPECT_EQ(TestState(Doc()).selectedPackage, 0);
    EXPECT_EQ(frame->m_packageList->GetSelection(), 0);
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Points");
    EXPECT_EQ(frame->m_polygonTypeChoice->GetStringSelection(), "Close");
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_EQ(frame->m_markerColourButton->GetBackgroundColour(), wxColour(200, 100, 0));
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 2);
    // Column 2 holds the real x, 50 / 10, and column 0 the screen x, 12.3456789012; both are shown
    // with two decimals, while the stored point keeps its full value.
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 2), "5.00");
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(1, 0), "12.35");
    EXPECT_EQ(GridRows(), std::vector<int>{1});
}

// The first package is selected with no point, as selecting a package without points leaves it.
TEST_F(Files, APackageWithoutPointsFirstHasNoSelectedPoint)
{
    AddPackage("empty", {});
    AddPackage("full", {wxRealPoint(1, 1)});
    ASSERT_TRUE(Context().WriteDataFile(dir.File("data.txt")));
    // There is no none.txt, so the calibration stays as the reset leaves it.
    Reopen(dir.File("none.txt"), dir.File("data.txt"));
    ASSERT_EQ(TestState(Doc()).packages.size(), 2u);
    EXPECT_EQ(TestState(Doc()).selectedPackage, 0);
    EXPECT_EQ(frame->m_packageList->GetSelection(), 0);
    // Empty, unlike the {-1} that a package without points keeps when it is not the selected one,
    // as in the round trip above.
    EXPECT_TRUE(TestState(Doc()).packages[0].selectedRows.empty());
    EXPECT_EQ(Doc().LastSelectedPoint(), -1);
    EXPECT_EQ(TestState(Doc()).packages[1].selectedRows, std::vector<int>{0});
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);
    EXPECT_TRUE(GridRows().empty());
}

TEST_F(Files, CalibrationFileSetsTheCanvasAndTheControls)
{
    // These go directly into the canvas's state through references, past the setters, so the
    // controls are judged by what the read gives them further down.
    GUIPanelTestAccess::angle(*canvas) = -15;
    GUIPanelTestAccess::gridMode(*canvas) = GridNone;
    GUIPanelTestAccess::decimals(*canvas) = 4;
    GUIPanelTestAccess::packageShown(*canvas) = ShowAll;
    GUIPanelTestAccess::xLog(*canvas) = true;
    TestState(Doc()).settings.calibScreen = {wxRealPoint(12.5, 300), wxRealPoint(410, 20.25)};
    TestState(Doc()).settings.calibReal = {wxRealPoint(1, 1), wxRealPoint(1000, -0.5)};
    ASSERT_TRUE(Context().WriteCalibrationFile(dir.File("calib.txt")));
    // The whole form, a line each: angle, grid mode, decimals, package shown, x log and y log,
    // then two screen points and two real points. Coordinates have ten decimals and a tab between
    // them, whatever the decimals setting, here 4.
    EXPECT_EQ(ReadBytes(dir.File("calib.txt")), "-15\n3\n4\n1\n1\n0\n"
                                                "12.5000000000\t300.0000000000\n410.0000000000\t20.2500000000\n"
                                                "1.0000000000\t1.0000000000\n1000.0000000000\t-0.5000000000\n");

    // No data file exists, so what is checked from here on comes from the calibration file after a
    // reset.
    Reopen(dir.File("calib.txt"), dir.File("none.txt"));
    EXPECT_EQ(Doc().Settings().angle, -15);
    EXPECT_EQ(Doc().Settings().gridMode, 3);
    EXPECT_EQ(Doc().Settings().decimals, 4);
    EXPECT_EQ(Doc().Settings().packageShown, 1);
    EXPECT_TRUE(Doc().Settings().xLog);
    EXPECT_FALSE(Doc().Settings().yLog);
    EXPECT_EQ(TestState(Doc()).settings.calibScreen[1], wxRealPoint(410, 20.25));
    EXPECT_EQ(TestState(Doc()).settings.calibReal[1], wxRealPoint(1000, -0.5));

    EXPECT_EQ(frame->m_bitmapAngleSpin->GetValue(), -15);
    EXPECT_EQ(frame->m_showGridChoice->GetStringSelection(), "None");
    EXPECT_EQ(frame->m_decimalSpin->GetValue(), 4);
    // The window keeps its own count of decimals for formatting, which must follow the stored one.
    EXPECT_EQ(frame->m_gridDecimals, 4);
    EXPECT_EQ(frame->m_packageShownChoice->GetStringSelection(), "All Package");
    EXPECT_EQ(frame->m_xAxesScaleChoice->GetStringSelection(), "Logarithmic");
    EXPECT_EQ(frame->m_yAxesScaleChoice->GetStringSelection(), "Linear");
    wxGrid* grid = FrameTestAccess::calibrationGrid(*frame);
    // Column 0 is the screen x and column 3 the real y, formatted with the four decimals just
    // read.
    EXPECT_EQ(grid->GetCellValue(0, 0), "12.5000");
    EXPECT_EQ(grid->GetCellValue(1, 3), "-0.5000");
}

// Damaged calibration files, one fixture each: what the canvas stores and what the controls show.
struct DamagedCalibration {
    const char* what;
    const char* text;
    // The stored angle is kept as read, even far outside the range of the spin control; angleSpin
    // below is what the control makes of it.
    double angle;
    int gridMode;
    // One value for the document, the spin control and the window's formatting, since the count is
    // brought into 0 to 10 on reading: 1000000000 becomes 10 and -3 becomes 0.
    int decimals;
    int packageShown;
    int angleSpin;
    const char* gridChoice;
    const char* shownChoice;
    // True when the file lacks any of its four point lines. Both pairs then take their defaults,
    // even if some points were present, as in EightLines.
    bool defaultCalibration;
};

class DamagedCalibrationFile : public Files, public testing::WithParamInterface<DamagedCalibration>
{ };

TEST_P(DamagedCalibrationFile, ReadsIntoValidControls)
{
    const DamagedCalibration& c = GetParam();
    PutBytes(dir.File("calib.txt"), c.text);
    // Starts away from the default points, so the check for defaults cannot pass on screen points
    // that were never replaced.
    TestState(Doc()).settings.calibScreen = {wxRealPoint(1, 2), wxRealPoint(3, 4)};
    Context().ReadCalibrationFile(dir.File("calib.txt"));

    EXPECT_EQ(Doc().Settings().angle, c.angle);
    EXPECT_EQ(Doc().Settings().gridMode, c.gridMode);
    EXPECT_EQ(Doc().Settings().decimals, c.decimals);
    EXPECT_EQ(Doc().Settings().packageShown, c.packageShown);
    // The control stops at 360 either way: a stored 100000 shows as 360 and -1000 as -360.
    EXPECT_EQ(frame->m_bitmapAngleSpin->GetValue(), c.angleSpin);
    // A stored mode without an item of its own, such as 7 or -1, shows as None.
    EXPECT_EQ(frame->m_showGridChoice->GetStringSelection(), c.gridChoice);
    EXPECT_EQ(frame->m_decimalSpin->GetValue(), c.decimals);
    EXPECT_EQ(frame->m_gridDecimals, c.decimals);
    EXPECT_EQ(frame->m_packageShownChoice->GetStringSelection(), c.shownChoice);
    // Two points in each list are required in every case, as the checks after this index or
    // compare them.
    ASSERT_EQ(TestState(Doc()).settings.calibScreen.size(), 2u);
    ASSERT_EQ(TestState(Doc()).settings.calibReal.size(), 2u);
    if (c.defaultCalibration) {
        const std::vector<wxRealPoint> defaults = {wxRealPoint(10, 10), wxRealPoint(100, 100)};
        EXPECT_EQ(TestState(Doc()).settings.calibScreen, defaults);
        EXPECT_EQ(TestState(Doc()).settings.calibReal, defaults);
    }
    // The grids and labels format with the stored decimals, never with a count beyond ten.
    wxGrid* grid = FrameTestAccess::calibrationGrid(*frame);
    // At ten decimals the default 100 takes 14 characters, so 20 leaves room for valid counts and
    // fails for a huge one.
    EXPECT_LE(grid->GetCellValue(1, 0).length(), 20u);
}

// A missing line and an unreadable one differ: Empty gives grid mode 3 and two decimals, the
// defaults, while NotNumbers gives 0 for both. Digits before a stray byte still count, so 4
// followed by the byte E9 reads as 4.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedCalibrationFile,
    testing::Values(DamagedCalibration{"Empty", "", 0, 3, 2, 0, 0, "None", "Selected", true},
                    DamagedCalibration{"SixLines", "30\n1\n3\n2\n0\n0\n", 30, 1, 3, 2, 30, "X-Axes", "None", true},
                    DamagedCalibration{"EightLines", "30\n2\n3\n1\n0\n0\n5\t5\n50\t60\n", 30, 2, 3, 1, 30, "Y-Axes",
                                       "All Package", true},
                    DamagedCalibration{"HugeDecimals", "0\n0\n1000000000\n0\n0\n0\n1\t2\n3\t4\n5\t6\n7\t8\n", 0, 0, 10,
                                       0, 0, "Both", "Selected", false},
                    DamagedCalibration{"NegativeDecimals", "0\n0\n-3\n", 0, 0, 0, 0, 0, "Both", "Selected", true},
                    DamagedCalibration{"ChoicesBeyondTheirItems", "100000\n7\n2\n-4\n", 100000, 7, 2, -4, 360, "None",
                                       "None", true},
                    DamagedCalibration{"AngleBelowTheSpin", "-1000\n-1\n2\n9\n", -1000, -1, 2, 9, -360, "None", "None",
                                       true},
                    DamagedCalibration{"NotNumbers", "abc\nx\ny\nz\n", 0, 0, 0, 0, 0, "Both", "Selected", true},
                    DamagedCalibration{"NotUtf8", "4\xE9\n1\xFF\n2\n0\n", 4, 1, 2, 0, 4, "X-Axes", "Selected", true}),
    [](const testing::TestParamInfo<DamagedCalibration>& info) { return std::string(info.param.what); });

// Damaged data files through the canvas: nothing past the end, the list box in step.
struct DamagedData {
    const char* what;
    // A std::string and not a plain pointer, because the BinaryJunk case holds zero bytes and
    // passes its length, 16, explicitly.
    std::string text;
    // The packages expected after the read, in order, as UTF-8.
    std::vector<const char*> names;
};

class DamagedDataFile : public Files, public testing::WithParamInterface<DamagedData>
{ };

TEST_P(DamagedDataFile, ReadsWhatIsPresentIntoTheList)
{
    const DamagedData& c = GetParam();
    PutBytes(dir.File("data.txt"), c.text);
    Context().ReadDataFile(dir.File("data.txt"));
    // The list box and the document must agree in number before they are compared item by item.
    ASSERT_EQ(TestState(Doc()).packages.size(), c.names.size());
    ASSERT_EQ(frame->m_packageList->GetCount(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i) {
        EXPECT_EQ(TestState(Doc()).packages[i].name, wxString::FromUTF8(c.names[i]));
        EXPECT_EQ(frame->m_packageList->GetString(i), wxString::FromUTF8(c.names[i]));
    }
}

// Counts in the file are claims, not sizes: 2147483647 packages with nothing behind them give
// none, and with one name present give one. A package cut off after its first type line is still
// kept. The byte E9, not valid UTF-8 there, comes back as the character written C3 A9 in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedDataFile,
    testing::Values(DamagedData{"Empty", "", {}}, DamagedData{"CountOnly", "2147483647\n", {}},
                    DamagedData{"HugeCounts", "2147483647\nA\n0\n0\nrgb(1, 2, 3)\nbad\n2147483647\n1\t2\n3", {"A"}},
                    DamagedData{"TruncatedPackage", "2\nA\n1\n", {"A"}},
                    DamagedData{"CrLfLineEnds", "1\r\nA\r\n0\r\n0\r\nred\r\nred\r\n1\r\n1 2\r\n\r\n", {"A"}},
                    DamagedData{"NotUtf8", "1\nCaf\xE9\n0\n0\nrgb(1, 2, 3)\nrgb(1, 2, 3)\n0\n\n", {"Caf\xC3\xA9"}},
                    DamagedData{"BinaryJunk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}}),
    [](const testing::TestParamInfo<DamagedData>& info) { return std::string(info.param.what); });

TEST_F(Files, DamagedColoursAndTypesShowValidItems)
{
    // After the count and the name come the data type, the polygon type, the two colours and the
    // number of points. The second colour is an empty line, which must still be taken as a line or
    // the count after it would slip.
    PutBytes(dir.File("data.txt"), "1\nA\n5\n-2\nnot a colour\n\n0\n\n");
    frame->m_dataTypeChoice->SetSelection(1);
    Context().ReadDataFile(dir.File("data.txt"));
    ASSERT_EQ(TestState(Doc()).packages.size(), 1u);
    // The type stays 5 in the document though the control shows Line, so nothing is lost when the
    // file is written again.
    EXPECT_EQ(TestState(Doc()).packages[0].dataType, 5);
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Line");
    EXPECT_EQ(frame->m_polygonTypeChoice->GetStringSelection(), "Open");
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), *wxBLACK);
    EXPECT_EQ(frame->m_markerColourButton->GetBackgroundColour(), *wxBLACK);

    ASSERT_TRUE(Context().WriteDataFile(dir.File("again.txt")));
    // The unknown types 5 and -2 are written back unchanged, but the colours were read as black
    // and are written as such, their old text being gone.
    EXPECT_EQ(ReadBytes(dir.File("again.txt")), "1\nA\n5\n-2\nrgb(0, 0, 0)\nrgb(0, 0, 0)\n0\n\n");
}

// Calibration files that are refused whole: one padded far past the form, one whose values
// leave no number for the picture's positions. The canvas keeps its calibration and says why.
TEST_F(Files, ARefusedCalibrationFileChangesNothingAndSaysWhy)
{
    // Both files below carry 2 decimals, so a file that was taken even in part would show against
    // the 5 set here.
    Doc().SetDecimals(5);
    const CalibrationSettings before = TestState(Doc()).settings;
    // In the second case each number is finite by itself, but the span from 1e308 to -1e308 is
    // 2e308, beyond the largest double of about 1.8e308, so positions between the two points
    // cannot be calculated.
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"padded",
         "0\n0\n2\n0\n0\n0\n10\t10\n100\t100\n1\t1\n9\t9\nTolvekCalibration 1\naxes-grid 1\n" +
             std::string(1000000, '\n'),
         "is longer than a calibration file can be"},
        {"largest", "0\n0\n2\n0\n0\n0\n10\t10\n100\t100\n1e308\t1\n-1e308\t2\n", "values too large for a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.File(wxString(c.name) + ".txt");
        PutBytes(path, c.text);
        // A new capture for each case, so a message from the one before cannot satisfy the checks.
        LogCapture log;
        Context().ReadCalibrationFile(path);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_TRUE(log.Contains(path.ToStdString()));
        EXPECT_EQ(TestState(Doc()).settings, before);
        EXPECT_EQ(frame->m_decimalSpin->GetValue(), 5);
    }
}

TEST_F(Files, MissingFilesChangeNothing)
{
    AddPackage("kept", {wxRealPoint(1, 2)});
    // A value other than the default 2, so that a fall back to defaults would be noticed.
    Doc().SetDecimals(5);
    Context().ReadCalibrationFile(dir.File("calib.txt"));
    Context().ReadDataFile(dir.File("data.txt"));
    ASSERT_EQ(TestState(Doc()).packages.size(), 1u);
    EXPECT_EQ(TestState(Doc()).packages[0].name, "kept");
    EXPECT_EQ(frame->m_packageList->GetCount(), 1u);
    EXPECT_EQ(Doc().Settings().decimals, 5);
}

TEST_F(Files, ExportWritesRealPointsAtTheCanvasDecimals)
{
    // Real points unlike the screen points, so the export shows which of the two it wrote. They
    // are set before the next AddPackage, while the reference still holds.
    DataPackage& package = AddPackage("Package-1", {wxRealPoint(0, 0), wxRealPoint(9, 9)});
    package.realPoints = {wxRealPoint(1, 2.5), wxRealPoint(3.25, -4)};
    AddPackage("none", {});
    // Export Data's tab form, as the window writes it with the document's settings.
    auto exportTab = [&] {
        // The settings are fetched at each call, so the second export sees the decimals changed in
        // between.
        return WriteExport(dir.File("export.txt"), Doc().Packages(), Doc().Settings(), ExportChoice());
    };
    ASSERT_TRUE(exportTab());
    // A package is its name, its points and an empty line; one without points still gets its name
    // and the empty line.
    EXPECT_EQ(ReadBytes(dir.File("export.txt")), "Package-1\n1.00\t2.50\n3.25\t-4.00\n\nnone\n\n");

    Doc().SetDecimals(0);
    ASSERT_TRUE(exportTab());
    // With no decimals 2.5 lies exactly between two integers and comes out as the even one, 2;
    // 3.25 becomes 3.
    EXPECT_EQ(ReadBytes(dir.File("export.txt")), "Package-1\n1\t2\n3\t-4\n\nnone\n\n");
}

TEST_F(Files, AFileThatCannotBeWrittenIsReported)
{
    AddPackage("A", {});
    LogCapture log;
    EXPECT_FALSE(Context().WriteDataFile(dir.File("no/such/folder/data.txt")));
    EXPECT_FALSE(Context().WriteCalibrationFile(dir.File("no/such/folder/calib.txt")));
    EXPECT_FALSE(log.errors.empty());
}

TEST_F(Files, SaveImageWithoutAPictureWritesNothing)
{
    // Having no picture to save counts as success, not as a failed write, and no file is made.
    EXPECT_TRUE(Context().SavePicture(dir.File("image.png")));
    EXPECT_FALSE(wxFileExists(dir.File("image.png")));
}

TEST_F(Files, SaveImageWritesThePictureAsLoadedWithoutItsMask)
{
    wxImage picture(4, 3);
    // White is the mask colour, so nearly the whole picture is masked once loaded; a mask that
    // reached the saved file would be seen by the checks below.
    picture.SetRGB(wxRect(0, 0, 4, 3), 255, 255, 255);
    picture.SetRGB(1, 2, 10, 20, 30);
    ASSERT_TRUE(picture.SaveFile(dir.File("picture.png"), wxBITMAP_TYPE_PNG));
    Context().LoadPicture(dir.File("picture.png"));
    ASSERT_TRUE(Doc().Picture().IsOk());
    PutBytes(dir.File("image.png"), std::string(100000, 'x')); // an older, longer file is replaced

    ASSERT_TRUE(Context().SavePicture(dir.File("image.png")));
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile(dir.File("image.png"), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(saved.GetSize(), wxSize(4, 3));
    EXPECT_FALSE(saved.HasMask());
    EXPECT_FALSE(saved.HasAlpha());
    EXPECT_EQ(saved.GetRed(0, 0), 255);
    // The one pixel that is not white shows that the picture's content was saved in its place, not
    // just its size.
    EXPECT_EQ(saved.GetBlue(1, 2), 30);

    // The canvas's picture has its white mask back, as loading leaves it.
    const wxImage& image = GUIPanelTestAccess::image(*canvas);
    EXPECT_TRUE(image.HasMask());
    EXPECT_EQ(image.GetMaskRed(), 255);
    EXPECT_EQ(image.GetMaskGreen(), 255);
    EXPECT_EQ(image.GetMaskBlue(), 255);
}

} // namespace
