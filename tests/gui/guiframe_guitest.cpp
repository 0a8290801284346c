/*
 * Checks that the menu items, tools and controls of the main window's base class are bound to the
 * right handlers. A subclass overrides the handlers to raise a counter under the handler's name,
 * and a fixture gives each test a fresh frame. The tests send made-up events to the frame or to a
 * control and then read the counters, so no command does its real work. Accelerators and the
 * splitter position are read straight from the built widgets.
 */
#include "guitest.h"

#include <map>

#include <wx/accel.h>

#include "gui/guiframe.h"

namespace {

// The builder-style base with each handler counting its calls, to check the binding table.
class CountingFrame : public GUIFrame
{
public:
    CountingFrame() : GUIFrame(nullptr, wxID_ANY, "count") { }
    // Keyed by handler name. Reading an absent name with [] adds it with 0, so a look-up alone can
    // change size().
    std::map<std::string, int> calls;

    using GUIFrame::m_calibrationGrid;
    using GUIFrame::m_menuAxesGrid;
    using GUIFrame::m_menubar;
    using GUIFrame::m_pickModeButton;
    using GUIFrame::m_toolAbout;
    using GUIFrame::m_toolAddPackage;
    using GUIFrame::m_toolAxisCalibration;
    using GUIFrame::m_toolDeletePackage;
    using GUIFrame::m_toolExportData;
    using GUIFrame::m_toolHowTo;
    using GUIFrame::m_toolImportImage;
    using GUIFrame::m_toolNewCalibration;
    using GUIFrame::m_toolNewProject;
    using GUIFrame::m_toolOpenProject;
    using GUIFrame::m_toolSaveProject;
    using GUIFrame::m_toolSaveProjectAs;
    using GUIFrame::m_zoomInButton;
    using GUIFrame::m_zoomOutButton;

protected:
// #handler turns the name into the map key, so COUNT(OnQuit, wxCommandEvent) defines
// OnQuit(wxCommandEvent&) doing ++calls["OnQuit"]. The override makes the build fail when the base
// has no virtual method of that name and event type. Skip() is not called, so the event counts as
// handled and goes no further.
#define COUNT(handler, type)                                                                                           \
    void handler(type&) override                                                                                       \
    {                                                                                                                  \
        ++calls[#handler];                                                                                             \
    }
    COUNT(OnNewProject, wxCommandEvent)
    COUNT(OnOpenProject, wxCommandEvent)
    COUNT(OnSaveProject, wxCommandEvent)
    COUNT(OnSaveProjectAs, wxCommandEvent)
    COUNT(OnQuit, wxCommandEvent)
    COUNT(OnImportImage, wxCommandEvent)
    COUNT(OnNewCalibration, wxCommandEvent)
    COUNT(OnAxisCalibration, wxCommandEvent)
    COUNT(OnAxesGrid, wxCommandEvent)
    COUNT(OnAddPackage, wxCommandEvent)
    COUNT(OnDeletePackage, wxCommandEvent)
    COUNT(OnExportData, wxCommandEvent)
    COUNT(OnHowTo, wxCommandEvent)
    COUNT(OnAbout, wxCommandEvent)
    COUNT(OnBitmapAngle, wxSpinEvent)
    COUNT(OnShowGrid, wxCommandEvent)
    COUNT(OnXAxesScale, wxCommandEvent)
    COUNT(OnYAxesScale, wxCommandEvent)
    COUNT(OnDecimal, wxSpinEvent)
    COUNT(OnPackageShown, wxCommandEvent)
    COUNT(OnCalibrationGridCellChanged, wxGridEvent)
    COUNT(OnPackageSelected, wxCommandEvent)
    COUNT(OnDataType, wxCommandEvent)
    COUNT(OnGroupColour, wxCommandEvent)
    COUNT(OnPolygonType, wxCommandEvent)
    COUNT(OnMarkerColour, wxCommandEvent)
    COUNT(OnDataGridRangeSelect, wxGridRangeSelectEvent)
    COUNT(OnDataGridSelectCell, wxGridEvent)
    COUNT(OnDataGridKeyDown, wxKeyEvent)
    COUNT(OnZoomIn, wxCommandEvent)
    COUNT(OnZoomOut, wxCommandEvent)
    COUNT(OnPickMode, wxCommandEvent)
#undef COUNT
};

// SetUp() leaves the frame hidden, because events handed straight to a handler need no window on
// screen; a test that depends on layout shows it itself.
class Bindings : public testing::Test
{
protected:
    void SetUp() override { frame = new CountingFrame; }
    void TearDown() override
    {
        // Destroy() only queues a top-level window for deletion. Pump() runs the pending work, so
        // the frame is gone before the next test builds its own.
        frame->Destroy();
        Pump();
    }
    int MenuId(const char* menu, const char* item) { return frame->m_menubar->FindMenuItem(menu, item); }
    CountingFrame* frame = nullptr;
};

// Tries each command twice, once with the menu item's id and once with the tool's. The counters
// are cleared before each event, so a count of 1 belongs to that event alone.
TEST_F(Bindings, MenuItemAndToolOfACommandEachRunItsHandlerOnce)
{
    struct Command {
        const char* menu;
        const char* item;
        wxToolBarToolBase* tool;
        const char* handler;
    };
    const Command commands[] = {
        {"&File", "New Project", frame->m_toolNewProject, "OnNewProject"},
        {"&File", "Open Project", frame->m_toolOpenProject, "OnOpenProject"},
        {"&File", "Save Project", frame->m_toolSaveProject, "OnSaveProject"},
        {"&File", "Save Project As", frame->m_toolSaveProjectAs, "OnSaveProjectAs"},
        {"&Digitizer", "Import Image", frame->m_toolImportImage, "OnImportImage"},
        {"&Digitizer", "New Calibration", frame->m_toolNewCalibration, "OnNewCalibration"},
        {"&Digitizer", "Axis Calibration", frame->m_toolAxisCalibration, "OnAxisCalibration"},
        {"&Digitizer", "Add Package", frame->m_toolAddPackage, "OnAddPackage"},
        {"&Digitizer", "Delete Package", frame->m_toolDeletePackage, "OnDeletePackage"},
        {"&Digitizer", "Export Data", frame->m_toolExportData, "OnExportData"},
        {"&Help", "How To", frame->m_toolHowTo, "OnHowTo"},
        {"&Help", "About", frame->m_toolAbout, "OnAbout"},
    };
    for (const Command& c : commands) {
        const int menuId = MenuId(c.menu, c.item);
        // Fatal: a missing item ends the whole test, and later commands are not tried.
        ASSERT_NE(menuId, wxNOT_FOUND) << c.item;
        // wxWidgets uses the same event type for menu items and tools, so with equal ids the tool
        // half would only repeat the menu half.
        EXPECT_NE(menuId, c.tool->GetId()) << c.item;

        frame->calls.clear();
        SendMenu(frame, menuId);
        EXPECT_EQ(frame->calls[c.handler], 1) << c.item << " menu";
        // Catches a wrong or extra handler. If OnAbout ran where OnHowTo was due, the look-up
        // above adds OnHowTo with 0 and the size becomes 2.
        EXPECT_EQ(frame->calls.size(), 1u) << c.item << " menu";

        frame->calls.clear();
        wxCommandEvent toolEvent(wxEVT_COMMAND_TOOL_CLICKED, c.tool->GetId());
        frame->GetEventHandler()->ProcessEvent(toolEvent);
        EXPECT_EQ(frame->calls[c.handler], 1) << c.item << " tool";
        EXPECT_EQ(frame->calls.size(), 1u) << c.item << " tool";
    }

    frame->calls.clear();
    SendMenu(frame, ID_MENU_QUIT);
    EXPECT_EQ(frame->calls["OnQuit"], 1);

    // View > Axes Grid, a check item without a tool, in the menu right after Edit.
    const int axesGrid = MenuId("&View", "Axes Grid");
    ASSERT_NE(axesGrid, wxNOT_FOUND);
    EXPECT_TRUE(frame->m_menuAxesGrid->IsCheckable());
    EXPECT_EQ(frame->m_menubar->FindMenu("&View"), frame->m_menubar->FindMenu("&Edit") + 1);
    frame->calls.clear();
    SendMenu(frame, axesGrid);
    EXPECT_EQ(frame->calls["OnAxesGrid"], 1);
    EXPECT_EQ(frame->calls.size(), 1u);
}

TEST_F(Bindings, AcceleratorsAreF1ForAboutAndAltF4ForQuit)
{
    wxMenuItem* about = frame->m_menubar->FindItem(ID_MENU_ABOUT);
    // GetAccel() returns a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<wxAcceleratorEntry> aboutKey(about->GetAccel());
    ASSERT_TRUE(aboutKey);
    EXPECT_EQ(aboutKey->GetKeyCode(), WXK_F1);
    EXPECT_EQ(aboutKey->GetFlags(), wxACCEL_NORMAL);

    wxMenuItem* quit = frame->m_menubar->FindItem(ID_MENU_QUIT);
    std::unique_ptr<wxAcceleratorEntry> quitKey(quit->GetAccel());
    ASSERT_TRUE(quitKey);
    EXPECT_EQ(quitKey->GetKeyCode(), WXK_F4);
    EXPECT_EQ(quitKey->GetFlags(), wxACCEL_ALT);
}

// Sends one event per control and expects one call per handler. The events do not alter what the
// controls show; only the bindings are tried.
TEST_F(Bindings, ControlsReachTheirHandlers)
{
    SendCommand(frame->m_showGridChoice, wxEVT_COMMAND_CHOICE_SELECTED, 1);
    SendCommand(frame->m_xAxesScaleChoice, wxEVT_COMMAND_CHOICE_SELECTED, 1);
    SendCommand(frame->m_yAxesScaleChoice, wxEVT_COMMAND_CHOICE_SELECTED, 1);
    SendCommand(frame->m_packageShownChoice, wxEVT_COMMAND_CHOICE_SELECTED, 1);
    SendCommand(frame->m_packageList, wxEVT_COMMAND_LISTBOX_SELECTED, 0);
    SendCommand(frame->m_dataTypeChoice, wxEVT_COMMAND_CHOICE_SELECTED, 1);
    SendCommand(frame->m_polygonTypeChoice, wxEVT_COMMAND_CHOICE_SELECTED, 1);
    SendCommand(frame->m_groupColourButton, wxEVT_COMMAND_BUTTON_CLICKED);
    SendCommand(frame->m_markerColourButton, wxEVT_COMMAND_BUTTON_CLICKED);
    SendCommand(frame->m_zoomInButton, wxEVT_COMMAND_BUTTON_CLICKED);
    SendCommand(frame->m_zoomOutButton, wxEVT_COMMAND_BUTTON_CLICKED);
    // The -1 leaves the event's selection alone, and true then sets its int to 1, the pressed
    // state of a toggle button.
    SendCommand(frame->m_pickModeButton, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, -1, true);

    // SendCommand() makes a plain wxCommandEvent; the spin, grid and key handlers take their own
    // event classes, so those events are built here.
    wxSpinEvent angle(wxEVT_COMMAND_SPINCTRL_UPDATED, frame->m_bitmapAngleSpin->GetId());
    frame->m_bitmapAngleSpin->GetEventHandler()->ProcessEvent(angle);
    wxSpinEvent decimals(wxEVT_COMMAND_SPINCTRL_UPDATED, frame->m_decimalSpin->GetId());
    frame->m_decimalSpin->GetEventHandler()->ProcessEvent(decimals);

    wxGridEvent changed(frame->m_calibrationGrid->GetId(), wxEVT_GRID_CELL_CHANGED, frame->m_calibrationGrid, 0, 2);
    frame->m_calibrationGrid->GetEventHandler()->ProcessEvent(changed);
    wxGridEvent cell(frame->m_dataGrid->GetId(), wxEVT_GRID_SELECT_CELL, frame->m_dataGrid, 0, 0);
    frame->m_dataGrid->GetEventHandler()->ProcessEvent(cell);
    wxGridRangeSelectEvent range(frame->m_dataGrid->GetId(), wxEVT_GRID_RANGE_SELECT, frame->m_dataGrid,
                                 wxGridCellCoords(0, 0), wxGridCellCoords(0, 3));
    frame->m_dataGrid->GetEventHandler()->ProcessEvent(range);
    // Key events do not climb to parent windows as command events do, so the handler has to be
    // bound on the grid itself.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    key.SetEventObject(frame->m_dataGrid);
    frame->m_dataGrid->GetEventHandler()->ProcessEvent(key);

    const char* handlers[] = {"OnShowGrid",
                              "OnXAxesScale",
                              "OnYAxesScale",
                              "OnPackageShown",
                              "OnPackageSelected",
                              "OnDataType",
                              "OnPolygonType",
                              "OnGroupColour",
                              "OnMarkerColour",
                              "OnZoomIn",
                              "OnZoomOut",
                              "OnPickMode",
                              "OnBitmapAngle",
                              "OnDecimal",
                              "OnCalibrationGridCellChanged",
                              "OnDataGridSelectCell",
                              "OnDataGridRangeSelect",
                              "OnDataGridKeyDown"};
    // The frame is new, so the counts start at 0 and need no clearing; a handler that a second
    // event also reached would show 2.
    for (const char* h : handlers) EXPECT_EQ(frame->calls[h], 1) << h;
}

// At 400 pixels, or further right where the side panel's controls need more at their whole width.
TEST_F(Bindings, SplitterSashStartsAt400OrTheSidePanelsWidth)
{
    frame->Show(true);
    Pump();
    // The grid sits in the side panel and the panel in the splitter. If a level came between them
    // the cast would give null, and the test would stop at the next line.
    wxSplitterWindow* splitter = dynamic_cast<wxSplitterWindow*>(frame->m_calibrationGrid->GetParent()->GetParent());
    ASSERT_NE(splitter, nullptr);
    const int needed = frame->m_calibrationGrid->GetParent()->GetBestSize().x;
    std::printf("side panel needs %d pixels\n", needed);
    // With 380 pixels needed the sash stands at 400, with 430 at 430. A needed width of 560 or
    // more fails the next check.
    EXPECT_EQ(splitter->GetSashPosition(), std::max(400, needed));
    EXPECT_LT(splitter->GetSashPosition(), 560);
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
}

} // namespace
