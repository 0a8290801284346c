// Found points going into a package, the order along a path, and the extraction panel's state as
// the document changes under it, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/context.h"
#include "document/extraction.h"
#include "persist/textformats.h"
#include "snapcharts.h"

namespace {

// Real points are not filled in here, so any the tests see later were worked out by the Document
// from the screen points and the calibration.
DataPackage Package(const wxString& name, const std::vector<wxRealPoint>& points)
{
    DataPackage package;
    package.name = name;
    package.groupColour = wxColour(0, 38, 191);
    package.markerColour = wxColour(0, 38, 191);
    package.screenPoints = points;
    return package;
}

// Both axes run at 10 pixels per unit, 360 / 36 across and 160 / 16 up. Screen Y falls as real Y
// grows, so real x = (x - 20) / 10, and screen (50, 10) has real x = 3.
CalibrationSettings Calibrated()
{
    CalibrationSettings settings;
    settings.calibScreen = {wxRealPoint(20, 180), wxRealPoint(380, 20)};
    settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(36, 16)};
    return settings;
}

// A white 400 x 200 picture with a blue line from (40, 100) to (360, 60), 2 pixels wide.
wxImage LinePicture()
{
    snapcharts::Picture picture(400, 200);
    // The slope is -40 / 320, so the line follows y = 100 - (x - 40) / 8. At x = 200 that gives
    // 80, which is why the tests pick their colour at (200, 80).
    picture.Line(40, 100, 360, 60, 2, snapcharts::kBlue);
    return picture.Image();
}

// Counts notifications only. A test that registers one on a session has to remove it while the
// Counter still exists.
struct Counter : ExtractionListener {
    int changes = 0;
    void OnExtractionChanged() override { ++changes; }
};

} // namespace

struct FoundCase {
    const char* name;
    std::vector<wxRealPoint> old;
    std::vector<wxRealPoint> found;
    bool replace; // the points in the box (100..300, 0..200) go first
    std::vector<wxRealPoint> expected;
};

TEST(ExtractFoundPoints, GoIntoThePackageAsOneStep)
{
    // Found points are merged by X only while the kept points themselves rise in X. In the third
    // case the kept rows run 350, 50, so 150 goes to the end and their order stays as it was. In
    // the replacing case (200, 99) lies in the box and is dropped, while x = 50 and x = 350 lie
    // outside it and stay.
    const std::vector<FoundCase> cases = {
        {"added in X order among kept ones",
         {{50, 10}, {350, 10}},
         {{150, 20}, {250, 30}},
         false,
         {{50, 10}, {150, 20}, {250, 30}, {350, 10}}},
        {"replacing those in the region",
         {{50, 10}, {200, 99}, {350, 10}},
         {{150, 20}, {250, 30}},
         true,
         {{50, 10}, {150, 20}, {250, 30}, {350, 10}}},
        {"after kept points out of X order",
         {{350, 10}, {50, 10}},
         {{150, 20}},
         false,
         {{350, 10}, {50, 10}, {150, 20}}},
        {"into an empty package", {}, {{150, 20.123456789012}}, false, {{150, 20.123456789}}},
    };
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        // The second package is a bystander at index 1. No picture is loaded, as adding points
        // needs only the packages and the calibration.
        doc.Load({Package("a", c.old), Package("b", {{1, 1}})}, Calibrated(), wxImage(), wxString());
        extract::Region box;
        box.include.push_back(extract::Box(wxRealPoint(100, 0), wxRealPoint(300, 200)));
        // A null region means that nothing is removed first; the box is handed over only in the
        // replacing case.
        ASSERT_TRUE(doc.AddFoundPoints(0, c.found, c.replace ? &box : nullptr));
        const DataPackage& a = doc.Packages()[0];
        ASSERT_EQ(c.expected.size(), a.screenPoints.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(c.expected[i].x, a.screenPoints[i].x, 1e-9);
            EXPECT_NEAR(c.expected[i].y, a.screenPoints[i].y, 1e-9);
        }
        // Real points follow, the last found point is the selection, one step takes it all back.
        EXPECT_NEAR(a.screenPoints[0].x / 10 - 2, a.realPoints[0].x, 1e-9);
        // The selection is held as row numbers, so it has to point at where the last found point
        // landed after the merge: row 2 in the first case, not the last row.
        ASSERT_EQ(1u, a.selectedRows.size());
        EXPECT_EQ(c.found.back().x, a.screenPoints[a.selectedRows[0]].x);
        EXPECT_EQ("Extract Points", doc.UndoName());
        doc.Undo();
        // The comparison is exact, so a replaced point such as (200, 99) must come back in its old
        // row too.
        EXPECT_EQ(c.old, doc.Packages()[0].screenPoints);
        // Loading leaves no step of its own, so after a single undo nothing may remain.
        EXPECT_FALSE(doc.CanUndo());
        doc.Redo();
        EXPECT_EQ(c.expected.size(), doc.Packages()[0].screenPoints.size());
    }
}

TEST(ExtractFoundPoints, RefusedWithoutPackageOrChange)
{
    Document doc;
    doc.Load({Package("a", {{5, 5}})}, Calibrated(), wxImage(), wxString());
    // Index 3 is past the only package. The next call has a valid index but no points, and neither
    // may leave an undo step behind.
    EXPECT_FALSE(doc.AddFoundPoints(3, {{1, 1}}, nullptr));
    EXPECT_FALSE(doc.AddFoundPoints(0, {}, nullptr));
    EXPECT_FALSE(doc.CanUndo());
}

TEST(ExtractOrderAlongPath, OrdersALoopInOneStep)
{
    // A circle's points, shuffled: the order comes back as a walk round it from the leftmost.
    std::vector<wxRealPoint> circle;
    // Starting at angle pi puts circle[0] at x = 200 - 80 = 120, the leftmost point. Each further
    // point is 15 degrees on.
    for (int i = 0; i < 24; ++i)
        circle.push_back(
            wxRealPoint(200 + 80 * std::cos(M_PI + i * M_PI / 12), 100 + 80 * std::sin(M_PI + i * M_PI / 12)));
    std::vector<wxRealPoint> shuffled = circle;
    // Rows 3 to 18 are turned round, then the swap moves the leftmost point to row 7, so the order
    // cannot simply keep the first row as its start.
    std::reverse(shuffled.begin() + 3, shuffled.end() - 5);
    std::swap(shuffled[0], shuffled[7]);
    Document doc;
    doc.Load({Package("loop", shuffled)}, Calibrated(), wxImage(), wxString());
    ASSERT_TRUE(doc.OrderAlongPath(0));
    const std::vector<wxRealPoint>& ordered = doc.Packages()[0].screenPoints;
    ASSERT_EQ(circle.size(), ordered.size());
    EXPECT_EQ(circle[0], ordered[0]);
    for (size_t i = 1; i < ordered.size(); ++i) {
        const double step = std::hypot(ordered[i].x - ordered[i - 1].x, ordered[i].y - ordered[i - 1].y);
        // Neighbours on the circle are 2 * 80 * sin(7.5 degrees), about 20.9 pixels, apart, and
        // skipping one point makes it about 41.4. A limit of 22 therefore accepts only steps to a
        // neighbour, in either direction round.
        EXPECT_LT(step, 22.0) << "row " << i;
    }
    EXPECT_EQ("Order Along Path", doc.UndoName());
    // The points are already in order, so the second call reports no change and adds no step; the
    // single undo below still reaches the shuffled rows.
    EXPECT_FALSE(doc.OrderAlongPath(0));
    doc.Undo();
    EXPECT_EQ(shuffled, doc.Packages()[0].screenPoints);
}

TEST(ExtractOrderAlongPath, StoppedItChangesNothing)
{
    // Many points, so that the order asks its progress before it is done.
    std::vector<wxRealPoint> points;
    for (long i = 0; i < 60000; ++i) points.push_back(wxRealPoint(i * 7919 % 3000, i * 104729 % 2000));
    Document doc;
    doc.Load({Package("many", points)}, Calibrated(), wxImage(), wxString());
    // Selecting rows is neither an undo step nor a modification, as the checks after the stopped
    // order rely on.
    doc.SetSelectedPoints(0, {5, 9});
    int asked = 0;
    // The callback answers true the first time and false the second, which stops the order. A
    // count of exactly 2 shows that it is not asked again after refusing.
    EXPECT_FALSE(doc.OrderAlongPath(0, [&](int, int) { return ++asked < 2; }));
    EXPECT_EQ(2, asked);
    EXPECT_EQ(points, doc.Packages()[0].screenPoints);
    EXPECT_EQ((std::vector<int>{5, 9}), doc.Packages()[0].selectedRows);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.IsModified());
    // Let go on, the same order makes one step.
    EXPECT_TRUE(doc.OrderAlongPath(0, [](int, int) { return true; }));
    EXPECT_EQ("Order Along Path", doc.UndoName());
}

TEST(ExtractSession, FindsAndAddsALine)
{
    ProjectContext context;
    Document& doc = context.Doc();
    doc.Load({Package("a", {})}, Calibrated(), LinePicture(), "line.png");
    ExtractionSession& session = context.Extraction();
    Counter counter;
    session.AddListener(&counter);

    // Without a colour there is nothing to search for: the result is empty and the reason goes
    // into the session's message.
    EXPECT_TRUE(session.Find().points.empty());
    EXPECT_FALSE(session.Message().empty());
    ASSERT_TRUE(session.PickColour(200, 80));
    EXPECT_EQ(ExtractionSession::Source::Picked, session.ColourSource());
    ASSERT_NE(nullptr, session.Distances());
    EXPECT_GT(counter.changes, 0);

    extract::Sampling sampling;
    sampling.step = 10;
    session.SetSampling(sampling);
    const extract::Outcome outcome = session.Find();
    ASSERT_EQ(extract::Outcome::Found, outcome.status) << session.Message();
    EXPECT_GE(outcome.points.size(), 25u);
    // Find only holds its result in the session; the package is written by AddToPackage, which
    // then lets go of the found points.
    EXPECT_TRUE(doc.Packages()[0].screenPoints.empty());
    for (const wxRealPoint& p : outcome.points) EXPECT_NEAR(100 - (p.x - 40) / 8, p.y, 0.5) << p.x;

    ASSERT_TRUE(session.AddToPackage());
    EXPECT_EQ(outcome.points.size(), doc.Packages()[0].screenPoints.size());
    EXPECT_FALSE(session.HasFound());
    doc.Undo();
    EXPECT_TRUE(doc.Packages()[0].screenPoints.empty());
    // The counter is declared after the context and so is destroyed before it. It has to be taken
    // off the session first, or the session would keep a pointer to a dead object.
    session.RemoveListener(&counter);
}

// Add to Package keeps the project within what its file holds: points found beyond that are
// refused with the reason on the panel's line, and the package stays as it was.
TEST(ExtractSession, AddToPackageStopsAtWhatAProjectFileHolds)
{
    ProjectContext context;
    Document& doc = context.Doc();
    std::vector<DataPackage> packages = {Package("a", {}), Package("bulk", {})};
    // The bulk goes into the other package because the limit counts the whole project. Room is
    // left for ten points, so the test needs more than ten found.
    packages[1].screenPoints.assign(kMaxDataPoints - 10, wxRealPoint(5, 5));
    doc.Load(std::move(packages), Calibrated(), LinePicture(), "line.png");
    ExtractionSession& session = context.Extraction();
    ASSERT_TRUE(session.PickColour(200, 80));
    extract::Sampling sampling;
    sampling.step = 10;
    session.SetSampling(sampling);
    ASSERT_EQ(extract::Outcome::Found, session.Find().status) << session.Message();
    const size_t found = session.FoundPoints().size();
    ASSERT_GT(found, 10u);

    EXPECT_FALSE(session.AddToPackage());
    EXPECT_EQ(session.Message(), wxString::Format("The project would hold %zu points, more than the 10000000 a "
                                                  "project file can hold; nothing was changed.",
                                                  kMaxDataPoints - 10 + found));
    EXPECT_TRUE(doc.Packages()[0].screenPoints.empty());
    EXPECT_FALSE(doc.CanUndo());
}

TEST(ExtractSession, ForgetsWhatTheDocumentMakesMeaningless)
{
    ProjectContext context;
    Document& doc = context.Doc();
    doc.Load({Package("a", {}), Package("b", {})}, Calibrated(), LinePicture(), "line.png");
    ExtractionSession& session = context.Extraction();
    ASSERT_TRUE(session.PickColour(200, 80));
    session.AddInclude(extract::Box(wxRealPoint(30, 30), wxRealPoint(370, 170)));
    session.Find();

    // A deleted package: what was found goes, Add to Package adds nothing anywhere.
    doc.DeletePackage(0);
    EXPECT_FALSE(session.HasFound());
    EXPECT_FALSE(session.AddToPackage());
    EXPECT_EQ(1u, doc.Packages().size());
    EXPECT_TRUE(doc.Packages()[0].screenPoints.empty());

    // A new angle keeps the colour, forgets the region and what was found.
    session.Find();
    doc.SetAngle(2);
    EXPECT_EQ(ExtractionSession::Source::Picked, session.ColourSource());
    EXPECT_TRUE(session.DrawnRegion().include.empty());
    EXPECT_FALSE(session.HasFound());
    EXPECT_NE(LinePicture().GetWidth(), session.ShownPicture().GetWidth());

    // Another picture, or a new project: back to the start.
    doc.SetPicture(LinePicture(), "other.png");
    EXPECT_EQ(ExtractionSession::Source::None, session.ColourSource());
    EXPECT_EQ(nullptr, session.Distances());
    // A colour is picked again so that Reset has something to clear. Afterwards there is no
    // picture, and picking at the same place fails.
    session.PickColour(200, 80);
    doc.Reset();
    EXPECT_EQ(ExtractionSession::Source::None, session.ColourSource());
    EXPECT_FALSE(session.ShownPicture().IsOk());
    EXPECT_FALSE(session.PickColour(200, 80));
}
