// The document's rules and its history, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "documentaccess.h"
#include "persist/textformats.h"
#include "testfiles.h"

namespace {

// Point i lies at (10 + 3 i, 200 - 2 i), so a test can get the index back from x. The points are
// distinct, and a count of 0 gives an empty package. The real points are left empty here; the
// tests read them only once a document has loaded the package.
DataPackage MakePackage(const wxString& name, int points)
{
    DataPackage package;
    package.name = name;
    package.groupColour = wxColour(10, 20, 30);
    package.markerColour = wxColour(40, 50, 60);
    for (int i = 0; i < points; ++i) package.screenPoints.push_back(wxRealPoint(10 + 3 * i, 200 - 2 * i));
    return package;
}

// A calibrated project with two packages of five and three points, the first selected at its
// last point.
void LoadSample(Document& doc)
{
    // The two calibration points map 300 pixels to 30 units in X and 180 pixels, upwards, to 100
    // units in Y. Both axes start at the real value 0, and the logarithm test depends on that to
    // get its first refusals.
    CalibrationSettings settings;
    settings.calibScreen = {wxRealPoint(10, 200), wxRealPoint(310, 20)};
    settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(30, 100)};
    doc.Load({MakePackage("a", 5), MakePackage("b", 3)}, settings, wxImage(), wxString());
}

// Returns a copy, so it stays as it was when the document changes later. An empty result means
// either that no package is selected or that the selected one has no selected points; the caller
// can't tell these apart.
std::vector<int> Rows(const Document& doc)
{
    const DataPackage* package = doc.Package(doc.SelectedPackage());
    return package ? package->selectedRows : std::vector<int>();
}

// Counts the notices a document sends.
struct Recorder : DocumentListener {
    // Kept in order of arrival, so a test can compare the whole sequence.
    std::vector<DocumentChange> changes;
    void OnDocumentChanged(const DocumentChange& change) override { changes.push_back(change); }
};

} // namespace

struct PickCase {
    const char* name;
    std::vector<int> selected; // of package 0 before the pick
    // The row expected for the new point: one past the highest selected row, or 0 when nothing is
    // selected.
    int insertedAt;
};

class PickInsertion : public testing::TestWithParam<PickCase>
{ };

TEST_P(PickInsertion, GoesAfterTheLastSelectedPointAndBecomesTheSelection)
{
    Document doc;
    LoadSample(doc);
    // Loading leaves the last point selected, so the case's own selection has to be set before the
    // pick, even when it is empty.
    doc.SetSelectedPoints(0, GetParam().selected);
    ASSERT_EQ(doc.PickPoint(1.5, 2.25), Document::PickResult::Added);
    const DataPackage& package = doc.Packages()[0];
    ASSERT_EQ(package.screenPoints.size(), 6u);
    // 1.5 and 2.25 are exact in binary, so the stored position can be compared without a
    // tolerance. The real point at the same row must equal a direct conversion, which shows that
    // the two lists stay aligned.
    EXPECT_EQ(package.screenPoints[GetParam().insertedAt], wxRealPoint(1.5, 2.25));
    EXPECT_EQ(package.realPoints[GetParam().insertedAt], doc.ScreenToReal(1.5, 2.25));
    EXPECT_EQ(Rows(doc), std::vector<int>{GetParam().insertedAt});
}

// "several" names row 3 before row 1 on purpose. The expected row is 3 + 1 = 4; going by the row
// listed last would give 2. With no selection the point goes to the front, not to the end.
INSTANTIATE_TEST_SUITE_P(Table, PickInsertion,
                         testing::Values(PickCase{"none", {}, 0}, PickCase{"first", {0}, 1},
                                         PickCase{"several", {3, 1}, 4}, PickCase{"last", {4}, 5}),
                         [](const testing::TestParamInfo<PickCase>& info) { return info.param.name; });

TEST(Pick, TheSamePositionTwiceAndNoPackageAddNothing)
{
    Document doc;
    // The document is still empty here. The refusal must not count as a pick that a later one
    // could repeat.
    EXPECT_EQ(doc.PickPoint(1, 1), Document::PickResult::NoPackage);
    LoadSample(doc);
    EXPECT_EQ(doc.PickPoint(7, 8), Document::PickResult::Added);
    EXPECT_EQ(doc.PickPoint(7, 8), Document::PickResult::Repeated);
    // Five points from the sample and one from the first pick; the repeated pick left the count
    // alone.
    EXPECT_EQ(doc.Packages()[0].screenPoints.size(), 6u);
    // Another package chosen in between does not make the same place new.
    doc.SelectPackage(1);
    EXPECT_EQ(doc.PickPoint(7, 8), Document::PickResult::Repeated);
}

struct DeleteCase {
    const char* name;
    std::vector<int> selected;
    std::vector<int> left;  // x offsets (point i has x = 10 + 3 i) of the points left
    std::vector<int> after; // the selection afterwards
};

class Deletion : public testing::TestWithParam<DeleteCase>
{ };

TEST_P(Deletion, RemovesTheSelectedPointsAndSelectsTheNextOne)
{
    Document doc;
    LoadSample(doc);
    doc.SetSelectedPoints(0, GetParam().selected);
    doc.DeleteSelectedPoints();
    std::vector<int> left;
    // Turns each remaining x back into the point's original index, for example x = 19 into (19 -
    // 10) / 3 = 3. This shows which points survived as well as how many.
    for (const wxRealPoint& p : doc.Packages()[0].screenPoints) left.push_back((static_cast<int>(p.x) - 10) / 3);
    EXPECT_EQ(left, GetParam().left);
    EXPECT_EQ(Rows(doc), GetParam().after);
    // The real points must lose the same number of entries, or rows would no longer match between
    // the two lists.
    EXPECT_EQ(doc.Packages()[0].realPoints.size(), left.size());
}

INSTANTIATE_TEST_SUITE_P(Table, Deletion,
                         testing::Values(DeleteCase{"one_in_the_middle", {2}, {0, 1, 3, 4}, {2}},
                                         DeleteCase{"the_last", {4}, {0, 1, 2, 3}, {3}},
                                         DeleteCase{"several", {3, 0}, {1, 2, 4}, {2}},
                                         DeleteCase{"all", {0, 1, 2, 3, 4}, {}, {}},
                                         DeleteCase{"nothing", {}, {0, 1, 2, 3, 4}, {}}),
                         [](const testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

TEST(Calibration, TwoPicksWithOtherXAndYMakeOneStep)
{
    struct Case {
        wxRealPoint first, second;
        Document::CalibrationPickResult result;
    };
    // The second case shares X and the third shares Y. One shared coordinate is enough for a
    // refusal, because the two picks then have no distance along that axis to set its scale by.
    const Case cases[] = {
        {{5, 50}, {60, 7}, Document::CalibrationPickResult::Valid},
        {{5, 50}, {5, 7}, Document::CalibrationPickResult::SameXOrY},
        {{5, 50}, {60, 50}, Document::CalibrationPickResult::SameXOrY},
    };
    for (const Case& c : cases) {
        Document doc;
        LoadSample(doc);
        // A copy by value, taken before the calibration begins, to compare with what Undo
        // restores.
        const CalibrationSettings before = doc.Settings();
        EXPECT_EQ(doc.CalibrationPick(1, 1), Document::CalibrationPickResult::NotCalibrating);
        doc.BeginCalibration();
        EXPECT_EQ(doc.CalibrationPick(c.first.x, c.first.y), Document::CalibrationPickResult::NeedMore);
        EXPECT_EQ(doc.CalibrationPick(c.second.x, c.second.y), c.result);
        if (c.result == Document::CalibrationPickResult::Valid) {
            EXPECT_FALSE(doc.IsCalibrating());
            EXPECT_EQ(doc.Settings().calibScreen, (std::vector<wxRealPoint>{c.first, c.second}));
            // A new calibration starts with real values equal to the screen positions, so pixels
            // map to themselves until other values are entered.
            EXPECT_EQ(doc.Settings().calibReal, doc.Settings().calibScreen);
            // The points were converted with the new calibration: each is its own position now.
            EXPECT_EQ(doc.Packages()[1].realPoints, doc.Packages()[1].screenPoints);
            EXPECT_EQ(doc.UndoName(), "Calibration");
            doc.Undo();
            EXPECT_EQ(doc.Settings(), before);
        } else {
            EXPECT_TRUE(doc.IsCalibrating());
            // Only the second pick is rejected. The first stays and is already in the settings, so
            // one further pick with another X and Y could complete the calibration.
            EXPECT_EQ(doc.CalibrationPickCount(), 1);
            EXPECT_EQ(doc.Settings().calibScreen, std::vector<wxRealPoint>{c.first});
            // Undo abandons the calibration waiting for its picks.
            EXPECT_EQ(doc.UndoName(), "New Calibration");
            doc.Undo();
            EXPECT_FALSE(doc.IsCalibrating());
            EXPECT_EQ(doc.Settings(), before);
        }
    }
}

TEST(Calibration, LogarithmicAxisRefusesValuesOfZeroOrLessAndKeepsThem)
{
    Document doc;
    LoadSample(doc); // real values (0, 0) and (30, 100)
    const CalibrationSettings before = doc.Settings();
    // A switch under a 0: refused, nothing changes, no step.
    EXPECT_EQ(doc.SetXAxisLog(true), CalibrationFault::XNotPositive);
    EXPECT_EQ(doc.SetYAxisScale(AxisScale::Logarithmic), CalibrationFault::YNotPositive);
    EXPECT_EQ(doc.Settings(), before);
    EXPECT_FALSE(doc.CanUndo());

    // With values above 0 the switch is taken; then a typed 0 or less is refused.
    EXPECT_EQ(doc.SetCalibrationRealPoint(0, 2, 5), CalibrationFault::None);
    EXPECT_EQ(doc.SetXAxisLog(true), CalibrationFault::None);
    EXPECT_EQ(doc.SetYAxisLog(true), CalibrationFault::None);
    const CalibrationSettings logarithmic = doc.Settings();
    for (double value : {0.0, -3.0}) {
        EXPECT_EQ(doc.SetCalibrationReal(1, 0, value), CalibrationFault::XNotPositive);
        EXPECT_EQ(doc.SetCalibrationReal(0, 1, value), CalibrationFault::YNotPositive);
    }
    EXPECT_EQ(doc.Settings(), logarithmic);
    for (const DataPackage& package : doc.Packages())
        for (const wxRealPoint& p : package.realPoints) {
            EXPECT_TRUE(std::isfinite(p.x));
            EXPECT_TRUE(std::isfinite(p.y));
        }
    // Back to linear, 0 is a value like any other again.
    EXPECT_EQ(doc.SetXAxisLog(false), CalibrationFault::None);
    EXPECT_EQ(doc.SetCalibrationReal(1, 0, 0), CalibrationFault::None);
    EXPECT_EQ(doc.Settings().calibReal[1].x, 0);
}

TEST(Calibration, AValueThatMakesTheConversionOverflowIsRefusedAndKeepsTheOldOne)
{
    Document doc;
    LoadSample(doc); // real values (0, 0) and (30, 100)
    // The largest number on one point still converts every position in numbers.
    EXPECT_EQ(doc.SetCalibrationReal(1, 0, 1e308), CalibrationFault::None);
    const CalibrationSettings before = doc.Settings();
    // Its negative on the other leaves none: 1e308 - (-1e308) is beyond any number.
    EXPECT_EQ(doc.SetCalibrationReal(0, 0, -1e308), CalibrationFault::NotFinite);
    EXPECT_EQ(doc.SetCalibrationRealPoint(0, -1e308, 0), CalibrationFault::NotFinite);
    EXPECT_EQ(doc.Settings(), before);
    for (const DataPackage& package : doc.Packages())
        for (const wxRealPoint& p : package.realPoints) EXPECT_TRUE(std::isfinite(p.x));
    // A decade a pixel on a logarithmic X axis: taken over a picture of 100 pixels, refused over
    // one of 400.
    EXPECT_EQ(doc.SetCalibrationRealPoint(1, 1e300, 100), CalibrationFault::None);
    EXPECT_EQ(doc.SetCalibrationRealPoint(0, 1, 0), CalibrationFault::None);
    doc.SetPicture(wxImage(100, 100), "small.png");
    EXPECT_EQ(doc.SetXAxisLog(true), CalibrationFault::None);
    EXPECT_EQ(doc.SetXAxisLog(false), CalibrationFault::None);
    doc.SetPicture(wxImage(400, 400), "large.png");
    EXPECT_EQ(doc.SetXAxisLog(true), CalibrationFault::NotFinite);
    EXPECT_FALSE(doc.Settings().xLog);
}

TEST(Calibration, OneRealCellKeepsTheOtherValueOfItsRow)
{
    Document doc;
    LoadSample(doc);
    doc.SetCalibrationReal(1, 0, 1.006097561);
    doc.SetCalibrationReal(1, 1, 2.5);
    EXPECT_EQ(doc.Settings().calibReal[1], wxRealPoint(1.006097561, 2.5));
    doc.SetCalibrationReal(5, 0, 1); // no such row
    doc.SetCalibrationReal(0, 2, 1); // no such column
    EXPECT_EQ(doc.Settings().calibReal[0], wxRealPoint(0, 0));
}

TEST(Settings, ACalibrationFileAndADataFileAreStepsOfTheirOwn)
{
    Document doc;
    LoadSample(doc);
    std::vector<wxString> lines = {"15", "1", "4", "1", "1", "0", "1", "2", "3", "4"};
    // The file's values are written over a copy of the current settings. The document itself
    // changes only when ApplySettings takes the copy, and that makes the undo step.
    CalibrationSettings settings = doc.Settings();
    ApplyCalibrationFile(lines, settings);
    doc.ApplySettings(settings);
    EXPECT_EQ(doc.Settings().angle, 15);
    EXPECT_EQ(doc.Settings().decimals, 4);
    doc.ReplacePackages({MakePackage("c", 2)});
    EXPECT_EQ(doc.Packages().size(), 1u);
    EXPECT_EQ(doc.SelectedPackage(), 0);
    // Replacing the packages selects the first one at its last point, as loading does; with two
    // points that is row 1.
    EXPECT_EQ(Rows(doc), std::vector<int>{1});
    // The steps come off in reverse order: first the data file, which brings both packages back,
    // then the calibration file, which restores the angle of 0 and the 2 decimals.
    doc.Undo();
    EXPECT_EQ(doc.Packages().size(), 2u);
    doc.Undo();
    EXPECT_EQ(doc.Settings().angle, 0);
    EXPECT_EQ(doc.Settings().decimals, 2);
}

TEST(History, ARunOfSpinClicksIsOneStep)
{
    Document doc;
    // Five calls in a row on the same setting merge into one step that remembers the angle from
    // before the run. The decimals changed below end that run, so the later angle of 9 is a step
    // of its own. Undo therefore goes from 9 to 5, then the decimals from 4 to 2, then the angle
    // from 5 to 0.
    for (int angle = 1; angle <= 5; ++angle) doc.SetAngle(angle);
    doc.SetDecimals(3);
    doc.SetDecimals(4);
    doc.SetAngle(9);
    EXPECT_EQ(doc.UndoName(), "Bitmap Angle");
    doc.Undo();
    EXPECT_EQ(doc.Settings().angle, 5);
    EXPECT_EQ(doc.UndoName(), "Decimal");
    doc.Undo();
    EXPECT_EQ(doc.Settings().decimals, 2);
    EXPECT_EQ(doc.UndoName(), "Bitmap Angle");
    doc.Undo();
    EXPECT_EQ(doc.Settings().angle, 0);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.RedoName(), "Bitmap Angle");
}

TEST(History, LoadAndResetClearItAndTheSavedPointIsRemembered)
{
    Document doc;
    LoadSample(doc);
    EXPECT_FALSE(doc.IsModified());
    doc.AddPackage("new");
    EXPECT_TRUE(doc.IsModified());
    doc.MarkSaved();
    EXPECT_FALSE(doc.IsModified());
    // Modified means being away from the saved place in the history. Undoing past that place
    // counts as a change, and redoing back to it clears the mark without another save.
    doc.Undo();
    EXPECT_TRUE(doc.IsModified());
    doc.Redo();
    EXPECT_FALSE(doc.IsModified());
    doc.Reset();
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_FALSE(doc.IsModified());
}

TEST(Notices, OnePointInOrOutNamesItsRow)
{
    Document doc;
    LoadSample(doc);
    Recorder recorder;
    // Added after the load, so the load's own notices are not recorded.
    doc.AddListener(&recorder);
    doc.SetSelectedPoints(0, {1});
    doc.PickPoint(3, 4);
    doc.DeleteSelectedPoints();
    doc.Undo();
    doc.RemoveListener(&recorder);
    std::vector<std::vector<int>> ranges;
    for (const DocumentChange& c : recorder.changes)
        if (c.what & DocumentChange::Points)
            ranges.push_back({c.package, c.first, c.removed, c.inserted});
    // Each entry is package, first row, rows removed and rows inserted. With row 1 selected the
    // pick goes in at row 2. That point becomes the selection, so the deletion removes row 2, and
    // Undo inserts it there again. Selection notices without the Points bit were skipped above.
    EXPECT_EQ(ranges, (std::vector<std::vector<int>>{{0, 2, 0, 1}, {0, 2, 1, 0}, {0, 2, 0, 1}}));
}

namespace {

// What the project files hold of a document, and its selection.
std::vector<std::string> Snapshot(const Document& doc)
{
    std::vector<wxString> lines = FormatDataFile(doc.Packages());
    for (const wxString& line : FormatCalibrationFile(doc.Settings())) lines.push_back(line);
    for (const wxString& line : FormatExportFile(doc.Packages(), 10, AxisScale::Linear, AxisScale::Linear))
        lines.push_back(line);
    lines.push_back(wxString::Format("selected %d", doc.SelectedPackage()));
    for (int row : Rows(doc)) lines.push_back(wxString::Format("row %d", row));
    lines.push_back(wxString::Format("picture %dx%d %s", doc.Picture().IsOk() ? doc.Picture().GetWidth() : 0,
                                     doc.Picture().IsOk() ? doc.Picture().GetHeight() : 0, doc.State().pictureName));
    std::vector<std::string> text;
    for (const wxString& line : lines) text.push_back(line.ToStdString());
    return text;
}

// Selections between edits are no steps, but each step restores the one it started from.
void RandomSelect(Document& doc, std::mt19937& random)
{
    // The test for an empty list must come before the second modulo, which would otherwise divide
    // by zero.
    if (random() % 4 == 0 && !doc.Packages().empty())
        doc.SelectPackage(static_cast<int>(random() % doc.Packages().size()));
    // Looked up only now, since the selected package may just have changed.
    const DataPackage* package = doc.Package(doc.SelectedPackage());
    if (package && random() % 3 == 0) {
        // Rows are collected in rising order, and the list can stay empty, so edits are also tried
        // with nothing selected.
        std::vector<int> rows;
        for (size_t i = 0; i < package->screenPoints.size(); ++i)
            if (random() % 3 == 0)
                rows.push_back(static_cast<int>(i));
        doc.SetSelectedPoints(doc.SelectedPackage(), rows);
    }
}

// One random edit of one of the kinds a user makes; returns its kind.
int RandomEdit(Document& doc, std::mt19937& random)
{
    std::uniform_int_distribution<int> kinds(0, 18);
    const int kind = kinds(random);
    const int packages = static_cast<int>(doc.Packages().size());
    const int some = packages > 0 ? static_cast<int>(random() % packages) : 0;
    auto coordinate = [&] { return std::uniform_real_distribution<double>(0, 400)(random); };
    switch (kind) {
    case 0:
    case 1:
        doc.PickPoint(coordinate(), coordinate());
        break;
    case 2:
        doc.DeleteSelectedPoints();
        break;
    case 3:
        doc.AddPackage(wxString::Format("p%u", static_cast<unsigned>(random() % 100)));
        break;
    case 4:
        doc.DeletePackage(some);
        break;
    case 5:
        doc.SetDataType(some, static_cast<DataType>(random() % 2));
        break;
    case 6:
        doc.SetPolygonType(some, static_cast<PolygonType>(random() % 2));
        break;
    case 7:
        doc.SetGroupColour(some, wxColour(random() % 256, random() % 256, random() % 256));
        break;
    case 8:
        doc.SetMarkerColour(some, wxColour(random() % 256, random() % 256, random() % 256));
        break;
    case 9:
        doc.SetAngle(static_cast<double>(random() % 21) - 10);
        break;
    case 10:
        doc.SetDecimals(static_cast<int>(random() % 11));
        break;
    case 11:
        doc.SetGridMode(static_cast<GridMode>(random() % 4));
        break;
    case 12:
        doc.SetPackageShown(static_cast<PackageShown>(random() % 3));
        break;
    case 13:
        random() % 2 ? doc.SetXAxisLog(random() % 2 == 0) : doc.SetYAxisLog(random() % 2 == 0);
        break;
    case 14:
        doc.SetCalibrationReal(static_cast<int>(random() % 2), static_cast<int>(random() % 2), coordinate());
        break;
    case 15:
        doc.BeginCalibration();
        doc.CalibrationPick(coordinate(), coordinate());
        doc.CalibrationPick(coordinate(), coordinate());
        if (doc.IsCalibrating())
            doc.Undo(); // the same X or Y twice: given up
        break;
    case 16:
        doc.SetPicture(wxImage(1 + random() % 9, 1 + random() % 9), wxString::Format("%u.png", random() % 9));
        break;
    case 17:
        doc.ReplacePackages({MakePackage("read", static_cast<int>(random() % 4))});
        break;
    case 18: {
        CalibrationSettings settings = doc.Settings();
        ApplyCalibrationFile({"3", "0", "5", "1", "0", "1", "1", "2", "3", "4", "5", "6", "7", "8"}, settings);
        doc.ApplySettings(settings);
        break;
    }
    }
    return kind;
}

} // namespace

TEST(History, UndoingEveryStepGivesBackTheStartAndRedoingGivesBackTheEnd)
{
    // One flag for each kind RandomEdit can return, which is used directly as the index.
    std::vector<bool> seen(19, false);
    // Each seed starts from a new document and appears in the failure messages, so a failing run
    // can be repeated alone.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        Document doc;
        LoadSample(doc);
        std::vector<std::string> start;
        const int edits = 1 + static_cast<int>(random() % 25);
        for (int i = 0; i < edits; ++i) {
            // The selection must be set before the start is recorded. A step restores the
            // selection it began with, so a snapshot taken before this call could differ from what
            // Undo gives back.
            RandomSelect(doc, random);
            // The history begins with the first edit that makes a step (some change nothing).
            if (!doc.CanUndo())
                start = Snapshot(doc);
            seen[RandomEdit(doc, random)] = true;
        }
        // A last step, so that the end is where the history ends (an edit that made no step
        // may have left another selection behind).
        doc.AddPackage("last");
        const std::vector<std::string> end = Snapshot(doc);
        while (doc.CanUndo()) doc.Undo();
        const std::vector<std::string> undone = Snapshot(doc);
        // The lines are compared before the counts, so a failure names the first line that
        // differs. The shorter length keeps the index inside both lists, and the count check
        // afterwards catches lines missing or added at the end.
        for (size_t i = 0; i < std::min(undone.size(), start.size()); ++i)
            ASSERT_EQ(undone[i], start[i]) << "seed " << seed << " line " << i;
        ASSERT_EQ(undone.size(), start.size()) << "seed " << seed;
        while (doc.CanRedo()) doc.Redo();
        const std::vector<std::string> redone = Snapshot(doc);
        for (size_t i = 0; i < std::min(redone.size(), end.size()); ++i)
            ASSERT_EQ(redone[i], end[i]) << "seed " << seed << " line " << i;
        ASSERT_EQ(redone.size(), end.size()) << "seed " << seed;
    }
    // Makes sure the seeds between them drew every kind. It records only that a kind was tried,
    // not that it changed anything.
    for (size_t kind = 0; kind < seen.size(); ++kind) EXPECT_TRUE(seen[kind]) << "kind " << kind;
}

TEST(History, UndoingADeletionKeepsOnlyTheDeletedPoints)
{
    Document doc;
    DataPackage big = MakePackage("big", 100000);
    doc.Load({big}, CalibrationSettings(), wxImage(), wxString());
    std::vector<int> rows;
    // Every second row, so the deleted points form no continuous range and can't be kept as one
    // block.
    for (int i = 0; i < 100000; i += 2) rows.push_back(i);
    doc.SetSelectedPoints(0, rows);
    // With points of 16 bytes and integers of 4, the limit below is 50,000 * 24 + 4,096 =
    // 1,204,096 bytes. A copy of the full list of 100,000 points would take 1,600,000 and fail.
    const size_t before = doc.HistoryBytes();
    doc.DeleteSelectedPoints();
    // The 50,000 deleted points and their rows, and the selection before; not the 50,000 kept.
    EXPECT_LT(doc.HistoryBytes() - before, 50000 * (sizeof(wxRealPoint) + 2 * sizeof(int)) + 4096);
    doc.Undo();
    EXPECT_EQ(doc.Packages()[0].screenPoints, big.screenPoints);
    EXPECT_EQ(Rows(doc).size(), 50000u);
}

namespace {

// Clicks on a chart turned by 2 degrees: X along (cos, sin), Y along (sin, -cos), 30 pixels a unit,
// origin at (50, 400).
wxRealPoint TurnedChart(double u, double v)
{
    // The v part is subtracted in the second coordinate because pixel rows count downwards. For
    // example (0, 8) lands at about (58.4, 160.1): well above the origin and slightly to its right
    // because of the turn.
    const double a = 2 * M_PI / 180;
    return wxRealPoint(50 + 30 * (u * std::cos(a) + v * std::sin(a)), 400 + 30 * (u * std::sin(a) - v * std::cos(a)));
}

} // namespace

TEST(AxisCalibration, ClicksAndValuesMakeOneStepAndTheOldCalibrationStaysUntilThen)
{
    for (bool three : {false, true}) {
        SCOPED_TRACE(three ? "three points" : "four points");
        Document doc;
        LoadSample(doc);
        const CalibrationSettings before = doc.Settings();
        const std::vector<wxRealPoint> beforePoints = doc.Packages()[0].realPoints;
        doc.BeginAxisCalibration(three);
        EXPECT_TRUE(doc.IsAxisCalibrating());
        EXPECT_EQ(doc.UndoName(), "Axis Calibration");
        std::vector<wxRealPoint> clicks = {TurnedChart(three ? 0 : 1, 0), TurnedChart(10, 0)};
        if (!three)
            clicks.push_back(TurnedChart(0, 2));
        clicks.push_back(TurnedChart(0, 8));
        for (size_t i = 0; i < clicks.size(); ++i) {
            // The same place twice is dropped.
            if (i == 1) {
                EXPECT_EQ(doc.AxisCalibrationPick(clicks[0].x, clicks[0].y), Document::AxisPickResult::SamePlace);
            }
            EXPECT_EQ(doc.AxisCalibrationPick(clicks[i].x, clicks[i].y), i + 1 == clicks.size()
                                                                             ? Document::AxisPickResult::AllPicked
                                                                             : Document::AxisPickResult::NeedMore);
            EXPECT_EQ(doc.Settings(), before);
        }
        // Values that do not convert are refused; nothing changes, the clicks stay.
        EXPECT_EQ(doc.FinishAxisCalibration(5, 5, 2, 8), CalibrationFault::XSameValue);
        EXPECT_EQ(doc.FinishAxisCalibration(1, 10, 3, 3), CalibrationFault::YSameValue);
        EXPECT_TRUE(doc.IsAxisCalibrating());
        EXPECT_EQ(doc.Settings(), before);
        EXPECT_EQ(doc.Packages()[0].realPoints, beforePoints);

        ASSERT_EQ(doc.FinishAxisCalibration(three ? 0 : 1, 10, three ? 0 : 2, 8), CalibrationFault::None);
        EXPECT_FALSE(doc.IsAxisCalibrating());
        EXPECT_TRUE(doc.Settings().axisKind);
        const wxRealPoint p = TurnedChart(3.5, 6.25);
        const wxRealPoint real = doc.ScreenToReal(p.x, p.y);
        EXPECT_NEAR(real.x, 3.5, 1e-9);
        EXPECT_NEAR(real.y, 6.25, 1e-9);
        EXPECT_EQ(doc.UndoName(), "Axis Calibration");

        // One step: undo gives the two points and the packages' values back.
        doc.Undo();
        EXPECT_EQ(doc.Settings(), before);
        EXPECT_EQ(doc.Packages()[0].realPoints, beforePoints);
        doc.Redo();
        EXPECT_TRUE(doc.Settings().axisKind);

        // A value edited later is checked the same way.
        EXPECT_EQ(doc.SetAxisValue(1, three ? 0 : 1), CalibrationFault::XSameValue);
        EXPECT_EQ(doc.SetAxisValue(1, 20), CalibrationFault::None);
        EXPECT_NEAR(doc.ScreenToReal(p.x, p.y).x, three ? 7 : 1 + 2.5 * 19 / 9, 1e-9);
        // Switching to log under the value 0 or less is refused for an axis calibration too.
        if (three) {
            EXPECT_EQ(doc.SetXAxisLog(true), CalibrationFault::XNotPositive);
        }
    }
}

TEST(AxisCalibration, UndoOrCancelGivesTheClicksUpAndAWrongPlaceIsReported)
{
    Document doc;
    LoadSample(doc);
    const CalibrationSettings before = doc.Settings();
    doc.BeginAxisCalibration(false);
    doc.AxisCalibrationPick(10, 10);
    doc.Undo();
    EXPECT_FALSE(doc.IsAxisCalibrating());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.Settings(), before);

    // The Y points along the X points: parallel lines.
    doc.BeginAxisCalibration(false);
    for (const wxRealPoint& p :
         {wxRealPoint(10, 300), wxRealPoint(300, 290), wxRealPoint(10, 250), wxRealPoint(300, 240)})
        doc.AxisCalibrationPick(p.x, p.y);
    EXPECT_EQ(doc.FinishAxisCalibration(0, 10, 0, 10), CalibrationFault::AxesParallel);
    doc.CancelAxisCalibration();
    EXPECT_FALSE(doc.IsAxisCalibrating());
    EXPECT_EQ(doc.Settings(), before);
}

// A project holds no more than its file reads back: every edit that adds points or packages stops
// at the bounds of a data file, with nothing changed and a message. Once twelve extractions of a
// million points each made a project that saved without a word and reopened empty.
TEST(Bounds, EditsThatAddStopAtWhatAProjectFileHolds)
{
    Document doc;
    ProjectState& state = DocumentTestAccess::State(doc);
    // A package holding all but three of the points a project may hold, and an empty one.
    state.packages = {MakePackage("bulk", 0), MakePackage("small", 0)};
    state.packages[0].screenPoints.assign(kMaxDataPoints - 3, wxRealPoint(5, 5));
    state.packages[0].realPoints = state.packages[0].screenPoints;
    doc.SelectPackage(1);
    const std::string pointsRefusal =
        "The project would hold 10000001 points, more than the 10000000 a project file can hold; nothing was changed.";

    // Four found points are one too many; the refusal goes to the caller, nothing to the log.
    const std::vector<wxRealPoint> four = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    {
        LogCapture log;
        wxString refusal;
        EXPECT_FALSE(doc.AddFoundPoints(1, four, nullptr, &refusal));
        EXPECT_EQ(refusal.ToStdString(), pointsRefusal);
        EXPECT_TRUE(log.messages.empty());
        EXPECT_TRUE(doc.Packages()[1].screenPoints.empty());
        EXPECT_FALSE(doc.CanUndo());
    }
    // Two fit, and so does one pick after them: the project then holds exactly the most.
    ASSERT_TRUE(doc.AddFoundPoints(1, {{1, 1}, {2, 2}}, nullptr));
    ASSERT_EQ(doc.PickPoint(7, 7), Document::PickResult::Added);
    EXPECT_EQ(doc.PointCount(), kMaxDataPoints);

    // One edit at a time beyond them: each refused, logged, the project as it was.
    struct Case {
        const char* what;
        bool (*edit)(Document&);
        std::string message;
    } cases[] = {
        {"a pick", [](Document& d) { return d.PickPoint(8, 8) == Document::PickResult::Added; },
         "The project would hold 10000001 points, more than the 10000000 a project file can hold; nothing was "
         "changed."},
        {"found points, logged without a caller's string",
         [](Document& d) {
             return d.AddFoundPoints(1, {{9, 9}}, nullptr);
         },
         "The project would hold 10000001 points, more than the 10000000 a project file can hold; nothing was "
         "changed."},
        {"packages of a data file",
         [](Document& d) { return d.ReplacePackages(std::vector<DataPackage>(kMaxDataPackages + 1)); },
         "The project would hold 100001 packages, more than the 100000 a project file can hold; nothing was "
         "changed."},
        {"a project loaded",
         [](Document& d) {
             return d.Load(std::vector<DataPackage>(kMaxDataPackages + 1), CalibrationSettings(), wxImage(), "");
         },
         "The project would hold 100001 packages, more than the 100000 a project file can hold; nothing was "
         "changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(c.edit(doc));
        EXPECT_EQ(log.errors, std::vector<std::string>{c.message});
        ASSERT_EQ(doc.Packages().size(), 2u);
        EXPECT_EQ(doc.PointCount(), kMaxDataPoints);
        EXPECT_EQ(doc.UndoName(), "Pick Point");
    }

    // Found points that replace as many in their region take no room.
    const extract::Region around{{extract::Box(wxRealPoint(0, 0), wxRealPoint(3, 3))}, {}};
    EXPECT_TRUE(doc.AddFoundPoints(1, {{1.5, 1.5}, {2.5, 2.5}}, &around));
    EXPECT_EQ(doc.PointCount(), kMaxDataPoints);

    // The most packages a file holds, and one more.
    ASSERT_TRUE(doc.ReplacePackages(std::vector<DataPackage>(kMaxDataPackages)));
    LogCapture log;
    EXPECT_FALSE(doc.AddPackage("one more"));
    EXPECT_EQ(log.errors, std::vector<std::string>{"The project would hold 100001 packages, more than the 100000 a "
                                                   "project file can hold; nothing was changed."});
    EXPECT_EQ(doc.Packages().size(), kMaxDataPackages);
}
