#include "guitest.h"

#include <cmath>

#include <wx/radiobox.h>

#include "core/numbers.h"
#include "gui/dialogs.h"
#include "persist/exportformats.h"
#include "testfiles.h"

namespace {

// Answers the axis calibration guide with four or three points.
class ExpectAxisGuide : public wxExpectModalBase<dlgAxisCalibration, ExpectAxisGuide>
{
public:
    explicit ExpectAxisGuide(bool three) : m_three(three) { }

protected:
    int OnInvoked(dlgAxisCalibration* dlg) const override
    {
        dlg->m_pointsChoice->SetSelection(m_three ? 1 : 0);
        return wxID_OK;
    }

private:
    bool m_three;
};

// Types the values X1, X2, Y1, Y2 into the table and confirms; records the screen cells shown.
class ExpectAxisValues : public wxExpectModalBase<dlgAxisValues, ExpectAxisValues>
{
public:
    ExpectAxisValues(std::vector<wxString> values, wxString* firstScreen = nullptr)
        : m_values(std::move(values)), m_firstScreen(firstScreen)
    { }

protected:
    int OnInvoked(dlgAxisValues* dlg) const override
    {
        if (m_firstScreen)
            *m_firstScreen = dlg->m_valuesGrid->GetCellValue(0, 0) + "," + dlg->m_valuesGrid->GetCellValue(0, 1);
        for (int row = 0; row < 4; ++row) dlg->m_valuesGrid->SetCellValue(row, 2, m_values[row]);
        return wxID_OK;
    }

private:
    std::vector<wxString> m_values;
    wxString* m_firstScreen;
};

// Window positions (zoom 1, no scroll: image pixels) on a chart turned by 1.5 degrees: X along
// (cos, sin), Y along (sin, -cos), 40 pixels a unit, origin at (60, 420).
wxRealPoint Chart(double u, double v)
{
    const double a = 1.5 * M_PI / 180;
    return wxRealPoint(60 + 40 * (u * std::cos(a) + v * std::sin(a)), 420 + 40 * (u * std::sin(a) - v * std::cos(a)));
}

class AxisCalibrationTest : public FrameTest
{
protected:
    void Click(const wxRealPoint& p)
    {
        MoveTo(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
        Release();
    }
    // Where the clicks really land: at whole window pixels.
    static wxRealPoint Landed(const wxRealPoint& p) { return wxRealPoint(std::lround(p.x), std::lround(p.y)); }
    wxGrid* CalibrationGrid() { return FrameTestAccess::calibrationGrid(*frame); }
    int AxisMenu() { return FrameTestAccess::menubar(*frame)->FindMenuItem("&Digitizer", "Axis Calibration"); }
};

TEST_F(AxisCalibrationTest, FourOrThreeClicksFromTheMenuMakeOneUndoableStep)
{
    for (bool three : {false, true}) {
        SCOPED_TRACE(three ? "three" : "four");
        const CalibrationSettings before = TestState(Doc()).settings;
        wxTEST_DIALOG(SendMenu(frame, AxisMenu()), ExpectAxisGuide(three));
        ASSERT_TRUE(Doc().IsAxisCalibrating());
        std::vector<wxRealPoint> clicks = {Chart(three ? 0 : 1, 0), Chart(9, 0)};
        if (!three)
            clicks.push_back(Chart(0, 1));
        clicks.push_back(Chart(0, 8));
        for (size_t i = 0; i + 1 < clicks.size(); ++i) Click(clicks[i]);
        // Nothing of the calibration in force changed during the clicks.
        EXPECT_EQ(TestState(Doc()).settings, before);
        wxString firstScreen;
        const std::vector<wxString> values =
            three ? std::vector<wxString>{"0", "9", "0", "8"} : std::vector<wxString>{"1", "9", "1", "8"};
        wxTEST_DIALOG(Click(clicks.back()), ExpectAxisValues(values, &firstScreen));
        EXPECT_EQ(firstScreen, FormatNumber(Landed(clicks[0]).x, 2) + "," + FormatNumber(Landed(clicks[0]).y, 2));

        const CalibrationSettings& now = TestState(Doc()).settings;
        ASSERT_TRUE(now.axisKind);
        EXPECT_EQ(now.axisPoints.threePoints, three);
        // Within the half pixel the clicks were rounded to, a point converts to its values.
        const wxRealPoint p = Chart(4, 5);
        const wxRealPoint real = Doc().ScreenToReal(p.x, p.y);
        EXPECT_NEAR(real.x, 4, 0.03);
        EXPECT_NEAR(real.y, 5, 0.03);
        // The side table shows the four axis points with their values.
        ASSERT_EQ(CalibrationGrid()->GetNumberRows(), 4);
        EXPECT_EQ(CalibrationGrid()->GetRowLabelValue(0), "X1");
        EXPECT_EQ(CalibrationGrid()->GetCellValue(1, 2), "9.00");
        EXPECT_EQ(CalibrationGrid()->GetCellValue(3, 3), "8.00");
        EXPECT_TRUE(CalibrationGrid()->IsReadOnly(0, 3));
        EXPECT_EQ(FrameTestAccess::menuUndo(*frame)->GetItemLabel(), "Undo Axis Calibration\tCtrl+Z");

        SendMenu(frame, wxID_UNDO);
        EXPECT_EQ(TestState(Doc()).settings, before);
        EXPECT_EQ(CalibrationGrid()->GetNumberRows(), before.axisKind ? 4 : 2);
        SendMenu(frame, wxID_REDO);
        EXPECT_TRUE(TestState(Doc()).settings.axisKind);
    }
}

TEST_F(AxisCalibrationTest, WrongValuesAreToldAndAskedAgainAndCancelKeepsTheOldCalibration)
{
    const CalibrationSettings before = TestState(Doc()).settings;
    // From the tool bar this time.
    wxCommandEvent tool(wxEVT_COMMAND_TOOL_CLICKED, FrameTestAccess::toolAxisCalibration(*frame)->GetId());
    wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(tool), ExpectAxisGuide(false));
    const wxRealPoint clicks[] = {Chart(1, 0), Chart(9, 0), Chart(0, 1), Chart(0, 8)};
    for (int i = 0; i < 3; ++i) Click(clicks[i]);
    wxTEST_DIALOG(Click(clicks[3]), ExpectAxisValues({"5", "5", "1", "8"}),
                  wxExpectModal<wxMessageDialog>(wxOK).Describe("The two X points have the same value."),
                  wxExpectDismissableModal<dlgAxisValues>(wxID_CANCEL));
    EXPECT_FALSE(Doc().IsAxisCalibrating());
    EXPECT_EQ(TestState(Doc()).settings, before);
    EXPECT_FALSE(frame->GetDocument().CanUndo());
}

TEST_F(AxisCalibrationTest, DateAxisTakesIsoDatesAndTheDataGridShowsThem)
{
    TestState(Doc()).settings.decimals = 0;
    SendCommand(frame->m_xAxesScaleChoice, wxEVT_COMMAND_CHOICE_SELECTED, 2);
    ASSERT_TRUE(TestState(Doc()).settings.xDate);
    wxTEST_DIALOG(SendMenu(frame, AxisMenu()), ExpectAxisGuide(false));
    const wxRealPoint clicks[] = {Chart(0, 0), Chart(10, 0), Chart(0, 0.5), Chart(0, 8)};
    for (int i = 0; i < 3; ++i) Click(clicks[i]);
    // Ten days along the X axis; a value that is no date is told and asked again.
    wxTEST_DIALOG(Click(clicks[3]), ExpectAxisValues({"2024-03-01", "11 March", "0.5", "8"}),
                  wxExpectModal<wxMessageDialog>(wxOK).Describe("The value of X2 is not a date."),
                  ExpectAxisValues({"2024-03-01", "2024-03-11", "0.5", "8"}));
    ASSERT_TRUE(TestState(Doc()).settings.axisKind);
    EXPECT_EQ(CalibrationGrid()->GetCellValue(1, 2), "2024-03-11 00:00:00");
    // The same in the side table: refused, and the cell shows the value held.
    CalibrationGrid()->SetCellValue(1, 2, "soon");
    wxGridEvent edit(CalibrationGrid()->GetId(), wxEVT_GRID_CELL_CHANGED, CalibrationGrid(), 1, 2);
    wxTEST_DIALOG(CalibrationGrid()->GetEventHandler()->ProcessEvent(edit), wxExpectModal<wxMessageDialog>(wxOK));
    EXPECT_EQ(CalibrationGrid()->GetCellValue(1, 2), "2024-03-11 00:00:00");
    CalibrationGrid()->SetCellValue(1, 2, "2024-03-21");
    CalibrationGrid()->GetEventHandler()->ProcessEvent(edit);
    EXPECT_EQ(TestState(Doc()).settings.axisPoints.valueX2, 1709251200 + 20 * 86400.0);
    CalibrationGrid()->SetCellValue(1, 2, "2024-03-11");
    CalibrationGrid()->GetEventHandler()->ProcessEvent(edit);

    Doc().AddPackage("p");
    canvas->SetTool(ToolKind::Pick);
    Click(Chart(2.5, 3)); // 2024-03-03 12:00
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 1);
    const wxString shown = frame->m_dataGrid->GetCellValue(0, 2);
    EXPECT_TRUE(shown.StartsWith("2024-03-03 1")) << shown;
    // The status bar shows the position and the values the same way.
    const wxString status = frame->m_statusBar->GetStatusText(1);
    EXPECT_NE(status.Find("  (" + shown + ", "), wxNOT_FOUND) << status;
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 3).Find("-"), wxNOT_FOUND);
}

TEST_F(AxisCalibrationTest, AxesGridDrawsOverThePictureAndFollowsTheMenu)
{
    wxImage picture(400, 300);
    picture.SetRGB(wxRect(0, 0, 400, 300), 255, 255, 255);
    TestState(Doc()).picture = picture;
    Announce(DocumentChange::Picture);
    TestState(Doc()).settings.calibScreen = {wxRealPoint(0, 300), wxRealPoint(400, 0)};
    TestState(Doc()).settings.calibReal = {wxRealPoint(0, 0), wxRealPoint(40, 30)};
    Announce(DocumentChange::Calibration);

    auto bluePixels = [&](bool fast) {
        const wxImage frameImage = GUIPanelTestAccess::RenderFrame(*canvas, wxSize(400, 300), wxPoint(0, 0), fast);
        int count = 0;
        for (int y = 0; y < frameImage.GetHeight(); ++y)
            for (int x = 0; x < frameImage.GetWidth(); ++x)
                count += frameImage.GetBlue(x, y) > 150 && frameImage.GetRed(x, y) < 150;
        return count;
    };
    for (bool fast : {true, false}) EXPECT_EQ(bluePixels(fast), 0);
    const int item = FrameTestAccess::menuAxesGrid(*frame)->GetId();
    FrameTestAccess::menuAxesGrid(*frame)->Check(true);
    wxCommandEvent check(wxEVT_COMMAND_MENU_SELECTED, item);
    check.SetInt(1);
    frame->GetEventHandler()->ProcessEvent(check);
    ASSERT_TRUE(TestState(Doc()).settings.axesGrid);
    // Lines every 5 units (50 pixels) both ways: at least the pixels of their length.
    for (bool fast : {true, false}) EXPECT_GT(bluePixels(fast), 5 * 300 + 4 * 400) << fast;
    SendMenu(frame, wxID_UNDO);
    EXPECT_FALSE(TestState(Doc()).settings.axesGrid);
    EXPECT_FALSE(FrameTestAccess::menuAxesGrid(*frame)->IsChecked());
    for (bool fast : {true, false}) EXPECT_EQ(bluePixels(fast), 0);
}

// The axis calibration and a date axis go through a project file, the calibration file
// commands and the export, and come back as they were.
TEST_F(AxisCalibrationTest, ProjectCalibrationFileAndExportKeepDatesAndTheAxisCalibration)
{
    TempDir dir;
    SendCommand(frame->m_xAxesScaleChoice, wxEVT_COMMAND_CHOICE_SELECTED, 2);
    TestState(Doc()).settings.decimals = 0;
    wxTEST_DIALOG(SendMenu(frame, AxisMenu()), ExpectAxisGuide(true));
    const wxRealPoint clicks[] = {Chart(0, 0), Chart(10, 0), Chart(0, 8)};
    for (int i = 0; i < 2; ++i) Click(clicks[i]);
    wxTEST_DIALOG(Click(clicks[2]), ExpectAxisValues({"2024-03-01", "2024-03-11", "0", "8"}));
    Doc().AddPackage("p");
    canvas->SetTool(ToolKind::Pick);
    Click(Chart(5, 4));
    const CalibrationSettings settings = TestState(Doc()).settings;
    ASSERT_TRUE(settings.axisKind);

    // Export: the date column as ISO 8601.
    const wxString exported = dir.File("export.txt");
    ASSERT_TRUE(
        WriteExport(exported, frame->GetDocument().Packages(), frame->GetDocument().Settings(), ExportChoice()));
    const std::string text = ReadBytes(exported);
    EXPECT_NE(text.find("\n2024-03-06 "), std::string::npos) << text;

    // The project, opened in the window again.
    const wxString project = dir.File("axis.tdp");
    ASSERT_TRUE(frame->WriteProjectArchive(project));
    frame->ResetProject();
    EXPECT_FALSE(TestState(Doc()).settings.axisKind);
    ASSERT_TRUE(frame->OpenProjectFile(project));
    EXPECT_EQ(TestState(Doc()).settings, settings);
    EXPECT_EQ(frame->m_xAxesScaleChoice->GetSelection(), 2);
    EXPECT_EQ(CalibrationGrid()->GetNumberRows(), 4);

    // The calibration file commands.
    const wxString calib = dir.File("calib.txt");
    ASSERT_TRUE(Context().WriteCalibrationFile(calib));
    frame->ResetProject();
    Context().ReadCalibrationFile(calib);
    EXPECT_EQ(TestState(Doc()).settings, settings);
}

} // namespace
