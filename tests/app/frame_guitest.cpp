#include "guitest.h"

#include <wx/filename.h>

#include "persist/function.h"

namespace {

using StartUp = FrameTest;

TEST_F(StartUp, ShowsTheInitialState)
{
    EXPECT_EQ(frame->GetTitle(), "Tolvek Digitizer");
    EXPECT_EQ(frame->m_statusBar->GetFieldsCount(), 2);
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), "Tolvek Digitizer 1.0");
    EXPECT_EQ(frame->m_statusBar->GetStatusText(1), "");

    EXPECT_EQ(frame->m_bitmapAngleSpin->GetValue(), 0);
    EXPECT_EQ(frame->m_showGridChoice->GetStringSelection(), "None");
    EXPECT_EQ(frame->m_xAxesScaleChoice->GetStringSelection(), "Linear");
    EXPECT_EQ(frame->m_yAxesScaleChoice->GetStringSelection(), "Linear");
    EXPECT_EQ(frame->m_decimalSpin->GetValue(), 2);
    EXPECT_EQ(frame->m_packageShownChoice->GetStringSelection(), "Selected");
    EXPECT_EQ(frame->m_packageList->GetCount(), 0u);
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Line");
    EXPECT_EQ(frame->m_polygonTypeChoice->GetStringSelection(), "Open");
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(frame->m_markerColourButton->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);
    EXPECT_EQ(frame->m_dataGrid->GetSelectionMode(), wxGrid::wxGridSelectRows);
    EXPECT_FALSE(FrameTestAccess::pickModeButton(*frame)->GetValue());
    EXPECT_TRUE(FrameTestAccess::projectPath(*frame).empty());
    EXPECT_EQ(frame->m_gridDecimals, 2);

    EXPECT_FALSE(canvas->GetBitmap().IsOk());
    EXPECT_TRUE(canvas->m_packages.empty());
    EXPECT_EQ(canvas->m_selectedPackage, -1);
}

TEST_F(StartUp, CalibrationGridShowsTheDefaultPointsWithTwoDecimals)
{
    wxGrid* grid = FrameTestAccess::calibrationGrid(*frame);
    ASSERT_EQ(grid->GetNumberRows(), 2);
    ASSERT_EQ(grid->GetNumberCols(), 4);
    const char* expected[2] = {"10.00", "100.00"};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_EQ(grid->GetCellValue(row, col), expected[row]) << row << "," << col;
            EXPECT_EQ(grid->IsReadOnly(row, col), col < 2) << row << "," << col;
            EXPECT_EQ(grid->GetCellBackgroundColour(row, col), col < 2 ? *wxLIGHT_GREY : *wxGREEN);
            int horizontal = 0, vertical = 0;
            grid->GetCellAlignment(row, col, &horizontal, &vertical);
            EXPECT_EQ(horizontal, wxALIGN_RIGHT);
            EXPECT_EQ(vertical, wxALIGN_CENTRE);
        }
    }
    EXPECT_EQ(grid->GetColLabelValue(0), "Screen X");
    EXPECT_EQ(grid->GetColLabelValue(3), "Real Y");
}

TEST_F(StartUp, WindowHierarchyLetsTheCanvasFindTheFrame)
{
    EXPECT_EQ(canvas->GetParent(), FrameTestAccess::canvasPanel(*frame));
    EXPECT_EQ(canvas->GetParent()->GetParent(), FrameTestAccess::splitter(*frame));
    EXPECT_EQ(canvas->GetParent()->GetParent()->GetParent(), frame);
    EXPECT_EQ(FrameTestAccess::splitter(*frame)->GetWindow1(), FrameTestAccess::sidePanel(*frame));
}

TEST_F(StartUp, MenusAndToolBarCarryTheirLabels)
{
    wxMenuBar* bar = FrameTestAccess::menubar(*frame);
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Digitizer");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Help");
    wxMenuItem* quit = bar->FindItem(ID_MENU_QUIT);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->GetItemLabel(), "&Quit\tAlt+F4");
    EXPECT_EQ(quit->GetHelp(), "Quit the application");
    wxMenuItem* about = bar->FindItem(ID_MENU_ABOUT);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->GetItemLabel(), "&About\tF1");

    wxToolBar* tools = FrameTestAccess::toolBar(*frame);
    EXPECT_EQ(tools->GetToolsCount(), 14u); // eleven tools and three separators
    EXPECT_EQ(FrameTestAccess::toolAbout(*frame)->GetLabel(), "About Me");
    EXPECT_NE(FrameTestAccess::toolNewProject(*frame)->GetId(), bar->FindMenuItem("&File", "New Project"));
}

TEST_F(StartUp, ShowPackageCallsWithNoPackageChangeNothing)
{
    frame->m_dataGrid->AppendRows(1);
    frame->m_dataGrid->SetCellValue(0, 0, "keep");
    frame->m_dataTypeChoice->SetSelection(1);
    frame->ShowPackageData(-1);
    frame->ShowPackageSettings(-1);
    frame->ShowPackageData(0);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 1);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(0, 0), "keep");
    EXPECT_EQ(frame->m_dataTypeChoice->GetSelection(), 1);
}

TEST_F(StartUp, PackageWithADamagedDataTypeShowsLine)
{
    canvas->AddPackage("damaged");
    canvas->m_packages[0].dataType = 2;
    canvas->m_packages[0].polygonType = 7;
    canvas->m_packages[0].screenPoints = {wxRealPoint(1, 2), wxRealPoint(3.25, 4)};
    canvas->m_packages[0].realPoints = {wxRealPoint(5, 6), wxRealPoint(7, -8)};
    frame->m_dataTypeChoice->SetSelection(1);
    frame->ShowPackageSettings(0);
    frame->ShowPackageData(0);
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Line");
    EXPECT_EQ(frame->m_polygonTypeChoice->GetStringSelection(), "Open");
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), canvas->m_packages[0].groupColour);
    ASSERT_EQ(frame->m_dataGrid->GetNumberRows(), 2);
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(1, 0), "3.25");
    EXPECT_EQ(frame->m_dataGrid->GetCellValue(1, 3), "-8.00");

    canvas->m_packages[0].screenPoints.clear();
    canvas->m_packages[0].realPoints.clear();
    frame->ShowPackageData(0);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);
}

TEST_F(StartUp, SetPositionTextWritesTheSecondField)
{
    frame->SetPositionText("125.00,45.00");
    EXPECT_EQ(frame->m_statusBar->GetStatusText(1), "125.00,45.00");
}

// Every close path asks the question; No closes without a save dialog or a file.
class ClosePaths : public testing::TestWithParam<int>
{
};

TEST_P(ClosePaths, AskTheQuestionAndNoClosesWithoutWriting)
{
    TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
    frame->Show(true);
    Pump();
    wxWindowDestroyEvent* none = nullptr;
    (void)none;
    bool destroyed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == frame)
            destroyed = true;
        e.Skip();
    });
    switch (GetParam()) {
    case 0: // the Quit menu item (and its Alt+F4 accelerator)
        wxTEST_DIALOG(SendMenu(frame, ID_MENU_QUIT), wxExpectModal<wxMessageDialog>(wxNO));
        break;
    case 1: // the window's close box
        wxTEST_DIALOG(frame->Close(false), wxExpectModal<wxMessageDialog>(wxNO));
        break;
    case 2: // a close that cannot be vetoed
        wxTEST_DIALOG(frame->Close(true), wxExpectModal<wxMessageDialog>(wxNO));
        break;
    }
    Pump();
    EXPECT_TRUE(destroyed);
}

INSTANTIATE_TEST_SUITE_P(All, ClosePaths, testing::Values(0, 1, 2));

TEST(CloseQuestion, HasItsTextCaptionAndButtons)
{
    TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
    frame->Show(true);
    Pump();
    struct ExpectQuestion : wxExpectModalBase<wxMessageDialog, ExpectQuestion>
    {
        mutable wxString message, caption;
        mutable long style = 0;
        int OnInvoked(wxMessageDialog* dlg) const override
        {
            message = dlg->GetMessage();
            caption = dlg->GetTitle();
            style = dlg->GetMessageDialogStyle();
            return wxID_NO;
        }
    } expectation;
    wxTEST_DIALOG(frame->Close(false), expectation);
    Pump();
    EXPECT_EQ(expectation.message, "Do you want to save the current project?");
    EXPECT_EQ(expectation.caption, "Tolvek Digitizer");
    EXPECT_TRUE(expectation.style & wxYES_NO);
    EXPECT_TRUE(expectation.style & wxICON_QUESTION);
}

} // namespace
