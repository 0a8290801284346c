#include "guitest.h"

#include <cmath>

#include "core/numbers.h"
#include "gui/dialogs.h"

namespace {

// What a message box showed, for the test to check after it was answered.
struct SeenMessage {
    wxString message;
    wxString caption;
    long style = 0;
};

// Answers a message box with OK and records its text, caption and style.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    explicit ExpectMessage(SeenMessage& seen) : m_seen(&seen) { }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        m_seen->message = dlg->GetMessage();
        m_seen->caption = dlg->GetCaption();
        m_seen->style = dlg->GetMessageDialogStyle();
        return wxID_OK;
    }

private:
    SeenMessage* m_seen;
};

// Answers the calibration guide and records how the canvas made it.
class ExpectGuide : public wxExpectModalBase<dlgCalibration, ExpectGuide>
{
public:
    ExpectGuide(int id, wxWindow** parent, wxString* title, long* style)
        : m_id(id), m_parent(parent), m_title(title), m_style(style)
    { }

protected:
    int OnInvoked(dlgCalibration* dlg) const override
    {
        *m_parent = dlg->GetParent();
        *m_title = dlg->GetTitle();
        *m_style = dlg->GetWindowStyleFlag();
        return m_id;
    }

private:
    int m_id;
    wxWindow** m_parent;
    wxString* m_title;
    long* m_style;
};

const char* const kValidText = "Two selected calibration points are VALID. Please change the value of Real-X and "
                               "Real-Y in the table to get correct coordinate conversion.";
const char* const kRepickText =
    "The 2 calibration points have either same X or Y value. Please re-pick the second coordinate.";

class Calibration : public FrameTest
{
protected:
    // A pick that needs no message box: the first point, or a data pick.
    void Pick(double x, double y)
    {
        MoveTo(x, y);
        Release();
    }
    void StartCalibration() { wxTEST_DIALOG(NewCalibration(), wxExpectDismissableModal<dlgCalibration>(wxID_OK)); }
    // A package selected in the list and the canvas, with the given points, real values stale.
    void AddPackageWithPoints(const std::vector<wxRealPoint>& points)
    {
        Doc().AddPackage("p");
        DataPackage& package = TestState(Doc()).packages.back();
        package.screenPoints = points;
        package.realPoints.assign(points.size(), wxRealPoint(-999, -999));
        Announce(DocumentChange::Points, TestState(Doc()).selectedPackage);
        ASSERT_EQ(frame->m_packageList->GetSelection(), TestState(Doc()).selectedPackage);
    }
    wxGrid* CalibrationGrid() { return FrameTestAccess::calibrationGrid(*frame); }
};

TEST_F(Calibration, CancelledGuideChangesNothing)
{
    canvas->SetTool(ToolKind::Pick);
    wxWindow* parent = nullptr;
    wxString title = "unset";
    long style = 0;
    wxTEST_DIALOG(NewCalibration(), ExpectGuide(wxID_CANCEL, &parent, &title, &style));

    EXPECT_EQ(parent, canvas);
    EXPECT_EQ(title, "");
    EXPECT_EQ(style & (wxCAPTION | wxSTAY_ON_TOP), wxCAPTION | wxSTAY_ON_TOP);
    EXPECT_FALSE(Doc().IsCalibrating());
    EXPECT_TRUE(canvas->IsPickMode());
    EXPECT_TRUE(canvas->GetCursor().IsSameAs(*wxCROSS_CURSOR));
    ASSERT_EQ(TestState(Doc()).settings.calibScreen.size(), 2u);
    EXPECT_EQ(TestState(Doc()).settings.calibScreen[1], wxRealPoint(100, 100));
    EXPECT_EQ(TestState(Doc()).settings.calibReal[1], wxRealPoint(100, 100));
}

TEST_F(Calibration, AcceptedGuideWaitsForTwoPicksWithACrossCursor)
{
    canvas->SetTool(ToolKind::Pick);
    StartCalibration();
    EXPECT_TRUE(Doc().IsCalibrating());
    EXPECT_FALSE(canvas->IsPickMode());
    EXPECT_EQ(Doc().CalibrationPickCount(), 0);
    EXPECT_TRUE(TestState(Doc()).settings.calibScreen.empty());
    EXPECT_TRUE(TestState(Doc()).settings.calibReal.empty());
    EXPECT_TRUE(canvas->GetCursor().IsSameAs(*wxCROSS_CURSOR));

    Pick(30, 40);
    EXPECT_EQ(Doc().CalibrationPickCount(), 1);
    ASSERT_EQ(TestState(Doc()).settings.calibScreen.size(), 1u);
    EXPECT_EQ(TestState(Doc()).settings.calibScreen[0], wxRealPoint(30, 40));
    EXPECT_EQ(TestState(Doc()).settings.calibReal[0], wxRealPoint(30, 40));
    // The grid follows each pick: the first row holds the point, the second is empty.
    EXPECT_EQ(CalibrationGrid()->GetCellValue(0, 0), "30.00");
    EXPECT_EQ(CalibrationGrid()->GetCellValue(0, 3), "40.00");
    EXPECT_EQ(CalibrationGrid()->GetCellValue(1, 0), "");
}

// A second pick that the document refuses shows the re-pick message each time; the calibration
// goes on waiting for its second point, with the cross cursor and the grid's second row empty.
// First the same y as the first pick, then the very position of the first pick.
TEST_F(Calibration, RefusedSecondPickShowsTheRepickMessageAndWaitsAgain)
{
    StartCalibration();
    Pick(30, 40);
    for (const wxPoint& second : {wxPoint(70, 40), wxPoint(30, 40)}) {
        SCOPED_TRACE(testing::Message() << second.x << "," << second.y);
        SeenMessage seen;
        MoveTo(second.x, second.y);
        wxTEST_DIALOG(Release(), ExpectMessage(seen));

        EXPECT_EQ(seen.message, kRepickText);
        EXPECT_EQ(seen.caption, "TolvekDigitizer");
        EXPECT_EQ(seen.style & (wxOK | wxICON_INFORMATION), wxOK | wxICON_INFORMATION);
        EXPECT_TRUE(Doc().IsCalibrating());
        EXPECT_EQ(Doc().CalibrationPickCount(), 1);
        ASSERT_EQ(TestState(Doc()).settings.calibScreen.size(), 1u);
        ASSERT_EQ(TestState(Doc()).settings.calibReal.size(), 1u);
        EXPECT_EQ(TestState(Doc()).settings.calibScreen[0], wxRealPoint(30, 40));
        EXPECT_EQ(CalibrationGrid()->GetCellValue(0, 0), "30.00");
        EXPECT_EQ(CalibrationGrid()->GetCellValue(1, 0), "");
        EXPECT_TRUE(canvas->GetCursor().IsSameAs(*wxCROSS_CURSOR));
    }
}

TEST_F(Calibration, ValidPairEndsTheCalibrationAndRecalculatesThePackages)
{
    const std::vector<wxRealPoint> points = {wxRealPoint(5, 6), wxRealPoint(250.5, 17)};
    AddPackageWithPoints(points);
    StartCalibration();
    Pick(30, 40);
    // A rejected second pick first: the next release picks the second point again.
    SeenMessage rejected, accepted;
    MoveTo(30, 80);
    wxTEST_DIALOG(Release(), ExpectMessage(rejected));
    MoveTo(130, 240);
    wxTEST_DIALOG(Release(), ExpectMessage(accepted));

    EXPECT_EQ(accepted.message, kValidText);
    EXPECT_EQ(accepted.caption, "TolvekDigitizer");
    EXPECT_EQ(accepted.style & (wxOK | wxICON_INFORMATION), wxOK | wxICON_INFORMATION);
    EXPECT_FALSE(Doc().IsCalibrating());
    EXPECT_EQ(Doc().CalibrationPickCount(), 2);
    EXPECT_TRUE(canvas->GetCursor().IsSameAs(*wxSTANDARD_CURSOR));
    ASSERT_EQ(TestState(Doc()).settings.calibScreen.size(), 2u);
    EXPECT_EQ(TestState(Doc()).settings.calibScreen[1], wxRealPoint(130, 240));
    EXPECT_EQ(TestState(Doc()).settings.calibReal[0], wxRealPoint(30, 40));
    EXPECT_EQ(TestState(Doc()).settings.calibReal[1], wxRealPoint(130, 240));
    EXPECT_EQ(CalibrationGrid()->GetCellValue(1, 2), "130.00");

    // Real values equal to the picked positions: every real point equals its screen point.
    const DataPackage& package = TestState(Doc()).packages[0];
    ASSERT_EQ(package.realPoints.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(package.realPoints[i].x, points[i].x, 1e-9);
        EXPECT_NEAR(package.realPoints[i].y, points[i].y, 1e-9);
    }
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 2);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(1, 2), "250.50");
}

TEST_F(Calibration, ConversionsDuringACalibrationAreNaNUntilItIsComplete)
{
    AddPackageWithPoints({wxRealPoint(20, 20)});
    StartCalibration();
    // Pick Mode turned on again: the release takes the calibration's first point, then adds a
    // data point while only that one calibration point exists.
    canvas->SetTool(ToolKind::Pick);
    Pick(10, 10);
    // The other paths that convert meanwhile: an axis switched, the one real value edited.
    Doc().SetXAxisLog(true);
    Doc().SetYAxisLog(false);
    Doc().SetXAxisLog(false);
    Doc().SetCalibrationRealPoint(0, 0, 1);
    EXPECT_EQ(TestState(Doc()).settings.calibReal[0], wxRealPoint(0, 1));

    SeenMessage seen;
    EXPECT_EQ(Doc().CalibrationPickCount(), 1);
    const DataPackage& during = TestState(Doc()).packages[0];
    ASSERT_EQ(during.screenPoints.size(), 2u);
    ASSERT_EQ(during.realPoints.size(), 2u);
    for (const wxRealPoint& p : during.realPoints) {
        EXPECT_TRUE(std::isnan(p.x));
        EXPECT_TRUE(std::isnan(p.y));
    }

    // The second calibration pick completes the calibration before its data pick converts.
    MoveTo(110, 60);
    wxTEST_DIALOG(Release(), ExpectMessage(seen));
    EXPECT_EQ(seen.message, kValidText);
    const DataPackage& after = TestState(Doc()).packages[0];
    ASSERT_EQ(after.screenPoints.size(), 3u);
    ASSERT_EQ(after.realPoints.size(), 3u);
    // Real values (0, 1) at (10, 10) and (110, 60) at (110, 60).
    for (size_t i = 0; i < after.screenPoints.size(); ++i) {
        const wxRealPoint& s = after.screenPoints[i];
        EXPECT_NEAR(after.realPoints[i].x, (s.x - 10) * 110.0 / 100.0, 1e-9) << i;
        EXPECT_NEAR(after.realPoints[i].y, 1 + (s.y - 10) * 59.0 / 50.0, 1e-9) << i;
    }
}

// A real value for a row that names no calibration point is ignored, also the second row while a
// calibration has only its first point; a row that names one takes the value, and the grid shows it.
TEST_F(Calibration, RealPointIsTakenOnlyForARowThatNamesACalibrationPoint)
{
    Doc().SetCalibrationRealPoint(2, 7, 7);
    Doc().SetCalibrationRealPoint(-1, 7, 7);
    EXPECT_EQ(TestState(Doc()).settings.calibReal[0], wxRealPoint(10, 10));
    EXPECT_EQ(TestState(Doc()).settings.calibReal[1], wxRealPoint(100, 100));

    StartCalibration();
    Pick(30, 40);
    Doc().SetCalibrationRealPoint(1, 7, 7);
    ASSERT_EQ(TestState(Doc()).settings.calibReal.size(), 1u);
    Doc().SetCalibrationRealPoint(0, 7, 8);
    EXPECT_EQ(TestState(Doc()).settings.calibReal[0], wxRealPoint(7, 8));
    EXPECT_EQ(CalibrationGrid()->GetCellValue(0, 2), "7.00");
    EXPECT_EQ(CalibrationGrid()->GetCellValue(0, 3), "8.00");
    EXPECT_EQ(CalibrationGrid()->GetCellValue(1, 2), "");
}

TEST_F(Calibration, EditedRealPointRecalculatesThePackages)
{
    AddPackageWithPoints({wxRealPoint(55, 55)});
    Doc().SetCalibrationRealPoint(1, 1000, 10);
    // (10, 10) → (10, 10) and (100, 100) → (1000, 10): 55 is halfway.
    EXPECT_NEAR(TestState(Doc()).packages[0].realPoints[0].x, 505, 1e-9);
    EXPECT_NEAR(TestState(Doc()).packages[0].realPoints[0].y, 10, 1e-9);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 2), "505.00");
}

// Each axis switch of the canvas reaches the document: the axis becomes logarithmic, its exact
// zero is replaced (the other axis's zero stays), and the axis choice and the calibration grid show
// it. Switching back to linear keeps the replaced value, and a calibration waiting for its second
// point has its one zero replaced too.
TEST_F(Calibration, LogarithmicAxisIsRefusedUnderAValueOfZeroOrLess)
{
    Doc().SetDecimals(4);
    struct Case {
        bool xAxis;
        double value;
    };
    for (const Case& c : {Case{true, 0}, Case{false, 0}, Case{true, -2}, Case{false, -2}}) {
        SCOPED_TRACE(c.xAxis ? "x" : "y");
        TestState(Doc()).settings.calibReal = {wxRealPoint(c.value, c.value), wxRealPoint(50, 50)};
        auto setLog = [&](bool on) { return c.xAxis ? Doc().SetXAxisLog(on) : Doc().SetYAxisLog(on); };
        wxChoice* choice = c.xAxis ? frame->m_xAxesScaleChoice : frame->m_yAxesScaleChoice;
        const int column = c.xAxis ? 2 : 3;

        EXPECT_EQ(setLog(true), c.xAxis ? CalibrationFault::XNotPositive : CalibrationFault::YNotPositive);
        EXPECT_FALSE(c.xAxis ? Doc().Settings().xLog : Doc().Settings().yLog);
        EXPECT_EQ(TestState(Doc()).settings.calibReal[0], wxRealPoint(c.value, c.value));
        EXPECT_EQ(choice->GetSelection(), 0);
        EXPECT_EQ(CalibrationGrid()->GetCellValue(0, column), FormatNumber(c.value, 4));
    }
    // A calibration still waiting for its second point is checked on the point it has.
    TestState(Doc()).settings.calibReal = {wxRealPoint(0, 0)};
    TestState(Doc()).settings.calibScreen = {wxRealPoint(1, 1)};
    EXPECT_EQ(Doc().SetXAxisLog(true), CalibrationFault::XNotPositive);
    ASSERT_EQ(TestState(Doc()).settings.calibReal.size(), 1u);
    EXPECT_EQ(TestState(Doc()).settings.calibReal[0].x, 0);
}

TEST_F(Calibration, RecalculationTouchesEveryPackageAndShowsTheSelectedOne)
{
    AddPackageWithPoints({wxRealPoint(20, 30)});
    AddPackageWithPoints({wxRealPoint(40, 50), wxRealPoint(60, 70)});
    // New real calibration values, as a calibration file brings them: every package is
    // converted again and the grid shows the selected one.
    CalibrationSettings settings = Doc().Settings();
    settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(900, 90)};
    Doc().ApplySettings(settings);
    EXPECT_NEAR(TestState(Doc()).packages[0].realPoints[0].x, 100, 1e-9);
    EXPECT_NEAR(TestState(Doc()).packages[1].realPoints[1].y, 60, 1e-9);
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 2);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 2), "300.00");

    // The canvas's own recalculation converts stale values of every package the same way.
    for (DataPackage& package : TestState(Doc()).packages)
        package.realPoints.assign(package.screenPoints.size(), wxRealPoint(-999, -999));
    Doc().RecalculateRealPoints();
    EXPECT_NEAR(TestState(Doc()).packages[0].realPoints[0].x, 100, 1e-9);
    EXPECT_NEAR(TestState(Doc()).packages[1].realPoints[0].x, 300, 1e-9);
    EXPECT_NEAR(TestState(Doc()).packages[1].realPoints[1].y, 60, 1e-9);
}

} // namespace
