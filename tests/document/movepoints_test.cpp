// Moving points: by the arrow keys (a run of moves of the same points is one step) and by
// dragging (one drag is one step), with the real points following and the views told.
#include <gtest/gtest.h>

#include <vector>

#include "documentaccess.h"

namespace {

// A calibrated project with one package of four points, (10, 100), (20, 110), ...; real x is
// screen x / 10, real y is screen y.
void LoadSample(Document& doc)
{
    DataPackage package;
    package.name = "p";
    // Only the picture positions are filled in; the real points the tests read come from the
    // document, through the calibration below.
    for (int i = 0; i < 4; ++i) package.screenPoints.push_back(wxRealPoint(10 + 10 * i, 100 + 10 * i));
    CalibrationSettings settings;
    settings.calibScreen = {wxRealPoint(0, 0), wxRealPoint(100, 100)};
    settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(10, 100)};
    doc.Load({package}, settings, wxImage(), wxString());
}

// Keeps a copy of every notice in the order it came, so a test can count them and look into each.
struct Recorder : DocumentListener {
    std::vector<DocumentChange> changes;
    void OnDocumentChanged(const DocumentChange& change) override { changes.push_back(change); }
};

// Asks the document afresh at each call, so no check relies on a reference taken before an undo or
// redo. Package 0 must exist.
const std::vector<wxRealPoint>& Points(const Document& doc)
{
    return doc.Package(0)->screenPoints;
}

} // namespace

TEST(MovePoints, ARunOfKeyMovesIsOneStepAndTheRealPointsFollow)
{
    Document doc;
    LoadSample(doc);
    // The rows are given out of order on purpose: the notice checked below must still start at row
    // 1.
    doc.SetSelectedPoints(0, {2, 1});
    Recorder recorder;
    doc.AddListener(&recorder);
    ASSERT_TRUE(doc.MoveSelectedPoints(1, 0));
    ASSERT_TRUE(doc.MoveSelectedPoints(10, 0));
    ASSERT_TRUE(doc.MoveSelectedPoints(0, -0.1));
    EXPECT_EQ(Points(doc)[1], wxRealPoint(31, 109.9));
    EXPECT_EQ(Points(doc)[2], wxRealPoint(41, 119.9));
    EXPECT_EQ(Points(doc)[0], wxRealPoint(10, 100));
    // The three moves add up to (11, -0.1), so point 1 goes from x = 20 to 31, which the
    // calibration turns into 31 / 10 = 3.1.
    EXPECT_DOUBLE_EQ(doc.Package(0)->realPoints[1].x, 3.1);
    EXPECT_DOUBLE_EQ(doc.Package(0)->realPoints[2].y, 119.9);
    // Each move told the views of the rows it replaced.
    ASSERT_EQ(recorder.changes.size(), 3u);
    EXPECT_TRUE(recorder.changes[0].what & DocumentChange::Points);
    EXPECT_EQ(recorder.changes[0].first, 1);
    EXPECT_EQ(recorder.changes[0].removed, 2);
    EXPECT_EQ(recorder.changes[0].inserted, 2);
    // The recorder is destroyed before the document, which was declared first, so it is taken off
    // the listeners while both still exist.
    doc.RemoveListener(&recorder);

    EXPECT_EQ(doc.UndoName(), "Move Points");
    doc.Undo();
    EXPECT_EQ(Points(doc)[1], wxRealPoint(20, 110));
    EXPECT_EQ(Points(doc)[2], wxRealPoint(30, 120));
    EXPECT_DOUBLE_EQ(doc.Package(0)->realPoints[1].x, 2.0);
    // One undo took back all three moves, and loading the sample left no step of its own.
    EXPECT_FALSE(doc.CanUndo());
    doc.Redo();
    EXPECT_EQ(Points(doc)[2], wxRealPoint(41, 119.9));
}

TEST(MovePoints, AnotherSelectionOrEditStartsANewStep)
{
    struct Case {
        const char* name;
        void (*between)(Document&);
        int steps;
    };
    // The steps expected count both moves and whatever comes between them: a drag is a step itself
    // and also parts the moves, hence 3, while a selection only parts them, even when it names the
    // same point.
    const Case cases[] = {
        {"nothing", [](Document&) {}, 1},
        {"the same selection set again", [](Document& d) { d.SetSelectedPoints(0, {1}); }, 2},
        {"another selection", [](Document& d) { d.SetSelectedPoints(0, {2}); }, 2},
        {"the end of the run", [](Document& d) { d.EndEditRun(); }, 2},
        {"a drag", [](Document& d) { d.DragPoint(1, 5, 5); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        LoadSample(doc);
        doc.SetSelectedPoints(0, {1});
        doc.MoveSelectedPoints(1, 1);
        c.between(doc);
        doc.MoveSelectedPoints(1, 1);
        int steps = 0;
        while (doc.CanUndo()) {
            doc.Undo();
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        // With every step undone, the point is back where the sample put it, whichever way the
        // steps were divided.
        EXPECT_EQ(Points(doc)[1], wxRealPoint(20, 110));
    }
}

TEST(MovePoints, NothingSelectedMovesNothing)
{
    Document doc;
    LoadSample(doc);
    doc.SetSelectedPoints(0, {});
    EXPECT_FALSE(doc.MoveSelectedPoints(1, 0));
    doc.SelectPackage(-1);
    EXPECT_FALSE(doc.MoveSelectedPoints(1, 0));
    EXPECT_FALSE(doc.CanUndo());
}

TEST(MovePoints, ADragIsOneStepAndTheNextDragAnother)
{
    Document doc;
    LoadSample(doc);
    doc.SetSelectedPoints(0, {0});
    doc.EndEditRun();
    // A drag gives the point's new position, not an offset, so the five calls end at (15, 110).
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(doc.DragPoint(0, 10 + i, 100 + 2 * i));
    doc.EndEditRun();
    doc.DragPoint(0, 50.25, 60.5);
    doc.EndEditRun();
    EXPECT_EQ(Points(doc)[0], wxRealPoint(50.25, 60.5));
    EXPECT_EQ(doc.UndoName(), "Move Point");
    doc.Undo();
    // The first undo lands on the end of the first drag, with none of its in-between positions
    // kept as steps.
    EXPECT_EQ(Points(doc)[0], wxRealPoint(15, 110));
    doc.Undo();
    EXPECT_EQ(Points(doc)[0], wxRealPoint(10, 100));
    EXPECT_FALSE(doc.CanUndo());
    // The sample's points are 0 to 3, so 4 is the first index past the end.
    EXPECT_FALSE(doc.DragPoint(4, 1, 1));
    EXPECT_FALSE(doc.DragPoint(-1, 1, 1));
}

TEST(MovePoints, PointAtFindsTheNearestPointOfTheSelectedPackageWithinTheRadius)
{
    Document doc;
    LoadSample(doc);
    EXPECT_EQ(doc.PointAt(21, 111, 4), 1);
    // The nearest point, (20, 110), is about 5.7 away, outside the radius of 4.
    EXPECT_EQ(doc.PointAt(16, 106, 4), -1);
    EXPECT_EQ(doc.PointAt(14, 104, 6), 0);
    EXPECT_EQ(doc.PointAt(16, 106, 10), 1); // the nearer of two within the radius
    doc.SelectPackage(-1);
    EXPECT_EQ(doc.PointAt(21, 111, 4), -1);
}
