/*
 * Builds the main window of the digitizer: a menu bar, a toolbar and, below them, a splitter with
 * the settings and data on the left and the canvas side on the right. The constructor creates the
 * parts from the outside in and connects the events last, because the binding table reads the ids
 * and pointers that the Build methods have stored in members. Menu items and tools for the same
 * command lead to the same handler. The destructor runs the same table again to disconnect. On GTK
 * 3 the native toolbar is also looked up and made more compact.
 */
#include "gui/guiframe.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

#ifdef __WXGTK3__
namespace {

// Searches the widget tree depth first and returns the first toolbar it meets, or nullptr where
// the branch holds none. The widget itself counts, so a call on a toolbar returns that toolbar.
GtkToolbar* FindToolbar(GtkWidget* widget)
{
    // Tested before the container check because a GtkToolbar is a container too; in the other
    // order the search would go down into its buttons and miss it.
    if (GTK_IS_TOOLBAR(widget))
        return GTK_TOOLBAR(widget);
    // A widget that is no container ends its branch here; gtk_container_get_children below accepts
    // containers alone.
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    // Doubles as the stop signal of the loop: once a child's branch has given a toolbar, the
    // remaining children are not searched.
    GtkToolbar* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child && !found; child = child->next) found = FindToolbar(GTK_WIDGET(child->data));
    // GTK hands over a new list that the caller must free, while the widgets in it still belong to
    // their container. So the list nodes are freed and the children are left alone, and the
    // pointer in found stays usable.
    g_list_free(children);
    return found;
}

} // namespace

// Gives the GtkToolbar inside a wx toolbar, or nullptr when there is no toolbar object, no native
// handle yet, or no GtkToolbar below the handle. It searches because the handle may be an outer
// widget around the real bar. It stands outside the unnamed namespace and so has external linkage,
// unlike FindToolbar. Callers must test the result.
GtkToolbar* NativeToolbar(wxToolBar* tools)
{
    return tools && tools->GetHandle() ? FindToolbar(tools->GetHandle()) : nullptr;
}
#endif

// The order of the steps matters: the splitter must exist before its two panels, the panels before
// the split, and all menu items, tools and controls before BindEvents. A new control that has an
// event belongs in one of the Build methods, with its entry in the binding table.
GUIFrame::GUIFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    // Default sizes for both arguments set neither a smallest nor a largest size for the frame.
    SetSizeHints(wxDefaultSize, wxDefaultSize);

    // The items get their ids here, and BindEvents asks for those ids at the end of the
    // constructor.
    BuildMenus();

    m_statusBar = CreateStatusBar(2, wxSTB_SIZEGRIP, wxID_ANY);

    wxBoxSizer* mainSizer = new wxBoxSizer(wxVERTICAL);
    // Goes in first so that the toolbar lies above the splitter row in the vertical sizer.
    BuildToolBar(mainSizer);

    wxBoxSizer* splitterRow = new wxBoxSizer(wxHORIZONTAL);
    // Made before the side and canvas panels, which take it as their parent; a splitter can only
    // split windows that are its own children.
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D);
    // Connected for one run: the sash gets its place again at the first idle event, after the
    // frame has been laid out, and the handler then removes itself. The Disconnect there must name
    // the same event, handler and sink as this line.
    m_splitter->Connect(wxEVT_IDLE, wxIdleEventHandler(GUIFrame::OnSplitterIdle), nullptr, this);

    BuildSidePanel();
    BuildCanvasPanel();

    // A positive sash position counts from the left edge, so this is the width of the side panel.
    // It is asked for after BuildSidePanel because it depends on what the finished controls need.
    m_splitter->SplitVertically(m_sidePanel, m_canvasPanel, SidePanelWidth());
    splitterRow->Add(m_splitter, 1, wxEXPAND, 5);
    // Proportion 1 gives the splitter row the height that the toolbar, added with proportion 0,
    // leaves over.
    mainSizer->Add(splitterRow, 1, wxEXPAND, 5);
    SetSizer(mainSizer);
    Layout();

    // Must stay behind the Build calls: the table dereferences the stored menu item, tool and
    // control pointers, which are not set before.
    BindEvents();
}

GUIFrame::~GUIFrame()
{
    // The body of this destructor runs before the wxFrame part destroys the child windows and the
    // menu bar, so the pointers that the table goes through can still be used.
    UnbindEvents();
}

// Creates the menus and keeps the items that are needed later. Items appended with wxID_ANY get an
// id from wx, which is why the binding table asks each for GetId, while Quit and About have fixed
// ids of their own. The text after the tab in a label is its keyboard shortcut. Each menu belongs
// to the menu bar once it is appended, and the bar to the frame.
void GUIFrame::BuildMenus()
{
    m_menubar = new wxMenuBar(0);

    m_fileMenu = new wxMenu();
    m_menuNewProject = m_fileMenu->Append(wxID_ANY, wxString("New Project") + '\t' + "Ctrl+N");
    m_menuOpenProject = m_fileMenu->Append(wxID_ANY, wxString("Open Project") + '\t' + "Ctrl+O");
    m_menuSaveProject = m_fileMenu->Append(wxID_ANY, wxString("Save Project") + '\t' + "Ctrl+S");
    m_menuSaveProjectAs = m_fileMenu->Append(wxID_ANY, wxString("Save Project As") + '\t' + "Ctrl+Shift+S");
    // Starts empty. An item put in here reaches OnRecentProject if its id lies between wxID_FILE1
    // and wxID_FILE9, the range that BindEvents connects.
    m_recentMenu = new wxMenu();
    m_menuRecentProjects = m_fileMenu->AppendSubMenu(m_recentMenu, "Recent Projects");
    m_fileMenu->AppendSeparator();
    wxMenuItem* quit = m_fileMenu->Append(ID_MENU_QUIT, wxString("&Quit") + '\t' + "Alt+F4", "Quit the application");
    // The label can show one shortcut, Alt+F4; this adds Ctrl+Q as a second one that works without
    // being shown.
    quit->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL, 'Q'));

    m_editMenu = new wxMenu();
    m_menuUndo = m_editMenu->Append(wxID_UNDO, wxString("Undo") + '\t' + "Ctrl+Z");
    m_menuRedo = m_editMenu->Append(wxID_REDO, wxString("Redo") + '\t' + "Ctrl+Shift+Z");
    // Redo answers to Ctrl+Y as well as to the Ctrl+Shift+Z in its label.
    m_menuRedo->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL, 'Y'));
    // Both start greyed out, as a new window has no step to undo or redo; the code that keeps the
    // history has to enable them.
    m_menuUndo->Enable(false);
    m_menuRedo->Enable(false);
    // Ctrl+C copies only in the data grid and the canvas (the frame's key hook), so the text
    // fields keep their own copy.
    m_editMenu->AppendSeparator();
    m_menuCopyData = m_editMenu->Append(wxID_ANY, "Copy Data",
                                        "Copy the selected rows as text (Ctrl+C in the data grid or the canvas)");
    m_menuPasteImage = m_editMenu->Append(wxID_ANY, wxString("Paste Image") + '\t' + "Ctrl+V");

    m_menuView = new wxMenu();
    m_menuSnapToFeature = m_menuView->AppendCheckItem(wxID_ANY, "Snap to Feature",
                                                      "Picks move to the centre of the marker or line under the mouse");
    // Snapping is on from the start. The mark is set before BindEvents, so OnSnapToFeature does
    // not run for it.
    m_menuSnapToFeature->Check(true);
    m_menuView->AppendSeparator();
    m_menuZoomIn = m_menuView->Append(wxID_ZOOM_IN, wxString("Zoom In") + '\t' + "Ctrl++");
    // On many keyboards the plus sign shares a key with the equals sign and needs Shift; with this
    // entry Ctrl and that key zoom in without Shift too.
    m_menuZoomIn->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL, '='));
    m_menuZoomOut = m_menuView->Append(wxID_ZOOM_OUT, wxString("Zoom Out") + '\t' + "Ctrl+-");
    m_menuFitPicture = m_menuView->Append(wxID_ZOOM_FIT, wxString("Fit Picture") + '\t' + "Ctrl+0");
    m_menuView->AppendSeparator();
    // The key M toggles it while the canvas has the focus (the canvas's own key).
    m_menuMagnifier = m_menuView->AppendCheckItem(wxID_ANY, "Magnifier",
                                                  "Show the picture around the mouse enlarged (key M on the canvas)");
    // The factors have a submenu to themselves. Radio items that follow one another form a group
    // in wx, so choosing one of the three clears the other two.
    wxMenu* factors = new wxMenu();
    m_menuMagnifier2 = factors->AppendRadioItem(wxID_ANY, "2 x");
    m_menuMagnifier4 = factors->AppendRadioItem(wxID_ANY, "4 x");
    m_menuMagnifier8 = factors->AppendRadioItem(wxID_ANY, "8 x");
    // wx marks the first item of a radio group by default, which would be 2 x; this moves the mark
    // to 4 x. It happens before the handlers are connected, so OnMagnifierFactor is not called.
    m_menuMagnifier4->Check(true);
    m_menuView->AppendSubMenu(factors, "Magnifier Zoom");
    m_menuView->AppendSeparator();
    // Starts unchecked, in step with the side panel's Show Grid choice, which starts at None.
    m_menuAxesGrid = m_menuView->AppendCheckItem(wxID_ANY, "Axes Grid");

    m_digitizerMenu = new wxMenu();
    m_menuImportImage = m_digitizerMenu->Append(wxID_ANY, wxString("Import Image") + '\t' + "Ctrl+I");
    m_menuNewCalibration = m_digitizerMenu->Append(wxID_ANY, "New Calibration");
    m_menuAxisCalibration = m_digitizerMenu->Append(wxID_ANY, "Axis Calibration");
    m_digitizerMenu->AppendSeparator();
    m_menuAddPackage = m_digitizerMenu->Append(wxID_ANY, "Add Package");
    m_menuDeletePackage = m_digitizerMenu->Append(wxID_ANY, "Delete Package");
    m_digitizerMenu->AppendSeparator();
    // FromUTF8 decodes the ellipsis as UTF-8 whatever the locale is; a plain narrow string would
    // be converted by the current locale and could lose the character.
    m_menuExtractAutomatically =
        m_digitizerMenu->Append(wxID_ANY, wxString::FromUTF8("Extract Automatically\u2026"),
                                "Find a curve or markers of one colour for the selected package");
    m_menuOrderAlongPath = m_digitizerMenu->Append(
        wxID_ANY, "Order Along Path", "Order the selected package's points along a loop from its leftmost point");
    m_digitizerMenu->AppendSeparator();
    m_menuExportData = m_digitizerMenu->Append(wxID_ANY, wxString("Export Data") + '\t' + "Ctrl+E");

    m_helpMenu = new wxMenu();
    m_menuHowTo = m_helpMenu->Append(wxID_ANY, "How To");
    m_helpMenu->Append(ID_MENU_ABOUT, wxString("&About") + '\t' + "F1", "Show info about this application");

    // The order of these calls is the order of the menus on the bar.
    m_menubar->Append(m_fileMenu, "&File");
    m_menubar->Append(m_editMenu, "&Edit");
    m_menubar->Append(m_menuView, "&View");
    m_menubar->Append(m_digitizerMenu, "&Digitizer");
    m_menubar->Append(m_helpMenu, "&Help");
    SetMenuBar(m_menubar);
}

// Creates the toolbar as an ordinary child placed by the given sizer, not as the frame's own bar
// set with SetToolBar. A click still reaches the frame, because tool events are command events
// that travel up to the parent, where the binding table catches them by id.
void GUIFrame::BuildToolBar(wxSizer* mainSizer)
{
    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_FLAT | wxTB_TEXT);
    // Set before the first tool is added, so that all of them are laid out for 16 by 16 pictures.
    m_toolBar->SetToolBitmapSize(wxSize(16, 16));
    m_toolBar->SetToolSeparation(4);

    // Adds a plain push tool with a picture from the wx art provider and returns it. The id comes
    // from wx, so the result must be kept in a member for the binding table to find the tool.
    auto addTool = [this](const wxString& label, const wxArtID& art) {
        return m_toolBar->AddTool(wxID_ANY, label, wxArtProvider::GetBitmap(art, wxART_TOOLBAR), wxNullBitmap,
                                  wxITEM_NORMAL, wxEmptyString, wxEmptyString);
    };
    m_toolNewProject = addTool("New Project", wxART_NEW);
    m_toolOpenProject = addTool("Open Project", wxART_FILE_OPEN);
    m_toolSaveProject = addTool("Save Project", wxART_FILE_SAVE);
    m_toolSaveProjectAs = addTool("Save Project As", wxART_FILE_SAVE_AS);
    m_toolBar->AddSeparator();
    m_toolImportImage = addTool("Import Image", wxART_GO_DOWN);
    m_toolNewCalibration = addTool("New Calibration", wxART_EXECUTABLE_FILE);
    m_toolAxisCalibration = addTool("Axis Calibration", wxART_GO_FORWARD);
    m_toolBar->AddSeparator();
    m_toolAddPackage = addTool("Add Package", wxART_NEW_DIR);
    m_toolDeletePackage = addTool("Delete Package", wxART_CROSS_MARK);
    m_toolExportData = addTool("Export Data", wxART_GO_UP);
    m_toolBar->AddSeparator();
    // A check tool rather than a push tool, because the magnifier is either on or off. It has a
    // state of its own beside the check mark of the menu item, and both call OnMagnifier.
    m_toolMagnifier = m_toolBar->AddTool(wxID_ANY, "Magnifier", wxArtProvider::GetBitmap(wxART_FIND, wxART_TOOLBAR),
                                         wxNullBitmap, wxITEM_CHECK, wxEmptyString, wxEmptyString);
    m_toolBar->AddSeparator();
    m_toolHowTo = addTool("How To", wxART_FIND_AND_REPLACE);
    m_toolAbout = addTool("About Me", wxART_TIP);
    // Must follow the last added tool; wx requires the call for the added tools to take effect.
    m_toolBar->Realize();
#ifdef __WXGTK3__
    // GTK gives every tool the width of the widest label ("Save Project As"), and at the default
    // window size the last tools then go behind the overflow arrow; each tool as wide as its own
    // label fits them all.
    // The buttons' padding and labels are made a little smaller on this bar only.
    if (GtkToolbar* toolbar = NativeToolbar(m_toolBar)) {
        // Goes over all native items, separators included, which are tool items in GTK as well.
        // With no items the loop does nothing.
        for (int i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i)
            gtk_tool_item_set_homogeneous(gtk_toolbar_get_nth_item(toolbar, i), FALSE);
        // The name ties the style rules below to this widget: their #tolvek-tools selector matches
        // by widget name, so a changed name must be changed in the rules too.
        gtk_widget_set_name(GTK_WIDGET(toolbar), "tolvek-tools");
        // Static, so the rules are loaded and added to the screen once per run of the program,
        // even if a second frame is built. The name above is outside this check because each new
        // toolbar needs it.
        static GtkCssProvider* css = nullptr;
        if (!css) {
            css = gtk_css_provider_new();
            // The length of -1 says that the text ends at its null character, and the nullptr
            // means that no parse error is reported back.
            gtk_css_provider_load_from_data(css,
                                            "#tolvek-tools button { padding: 1px 1px; margin: 0; min-width: 0; } "
                                            "#tolvek-tools label { font-size: 85%; margin: 0; padding: 0; }",
                                            -1, nullptr);
            // The provider applies to the whole screen, and the selector alone keeps it to this
            // bar. Application priority places the rules above those of the theme but below the
            // user's own style sheet.
            gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
    }
#endif

    // Proportion 0 keeps the bar at its natural height, wxEXPAND stretches it over the window's
    // width, and the 3 pixels lie below it only.
    mainSizer->Add(m_toolBar, 0, wxEXPAND | wxBOTTOM, 3);
}

// Makes the four-column grid that the calibration points and the data package share; callers
// choose the size, the number of rows and whether cells can be edited. The side panel is the
// parent, so it must exist before the call, and it destroys the grid with its other children.
wxGrid* GUIFrame::MakeGrid(const wxSize& size, int rows)
{
    wxGrid* grid = new wxGrid(m_sidePanel, wxID_ANY, wxDefaultPosition, size, wxBORDER_SUNKEN);
    // Comes before the column settings, since the grid has no columns to size or label until this
    // call.
    grid->CreateGrid(rows, 4, wxGrid::wxGridSelectCells);
    grid->EnableGridLines(true);
    // Stops resizing by dragging the lines between the cells; rows and columns can still be
    // resized at their labels, which is enabled below.
    grid->EnableDragGridSize(false);
    grid->SetMargins(0, 0);

    // The position in this list is the column index: 0 and 1 hold the screen pair, 2 and 3 the
    // real pair. The list must have as many entries as the grid has columns.
    const char* labels[] = {"Screen X", "Screen Y", "Real X", "Real Y"};
    for (int col = 0; col < 4; ++col) {
        // Four columns of 75 and the row labels of 50 make 4 x 75 + 50 = 350 pixels, which leaves
        // room for borders within the side panel's least width of 400.
        grid->SetColSize(col, 75);
        grid->SetColLabelValue(col, labels[col]);
    }
    // Users cannot drag a column to another place, so the screen pair stays to the left of the
    // real pair.
    grid->EnableDragColMove(false);
    grid->EnableDragColSize(true);
    grid->SetColLabelSize(30);
    grid->SetColLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);

    grid->EnableDragRowSize(true);
    grid->SetRowLabelSize(50);
    grid->SetRowLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);

    grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_TOP);
    return grid;
}

// Fills the side panel with two framed groups, SETTING above DATA PACKAGE. Small lambdas make the
// repeated kinds of control, with the panel as parent of each. It needs m_splitter, and it must
// run before SidePanelWidth is asked for.
void GUIFrame::BuildSidePanel()
{
    m_sidePanel = new wxPanel(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_sidePanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVEBORDER));

    wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);

    // Four columns for two label and control pairs per row. The number of rows follows from the
    // items, which fill the cells from left to right, so leaving out or adding a single item
    // shifts all that come after it. Spare width goes to the label columns 0 and 2, and the
    // controls keep their size.
    auto makeFlexGrid = [] {
        wxFlexGridSizer* flex = new wxFlexGridSizer(0, 4, 0, 0);
        flex->AddGrowableCol(0);
        flex->AddGrowableCol(2);
        flex->SetFlexibleDirection(wxBOTH);
        flex->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
        return flex;
    };
    auto makeLabel = [this](const wxString& text) {
        wxStaticText* label = new wxStaticText(m_sidePanel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0);
        // A width of -1 means no wrapping, so a label stays on one line unless its text has a line
        // break.
        label->Wrap(-1);
        return label;
    };
    // Makes a drop-down list with one entry chosen. The selection is a zero-based index into the
    // items, so 3 in the Show Grid list picks None. Setting it this way sends no event. Reordering
    // the items changes what each index means.
    auto makeChoice = [this](std::initializer_list<const char*> items, int selection) {
        wxArrayString choices;
        for (const char* item : items) choices.Add(item);
        // As wide as the longest item needs in the theme (a fixed width cuts it off in some).
        wxChoice* choice = new wxChoice(m_sidePanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, choices, 0);
        choice->SetSelection(selection);
        return choice;
    };
    // A button without text whose background shows a colour, white at the start. Without a label
    // it has no natural width, hence the fixed 100 pixels; -1 leaves the height to the theme.
    auto makeColourButton = [this] {
        wxButton* button = new wxButton(m_sidePanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(100, -1), 0);
        button->SetBackgroundColour(wxColour(255, 255, 255));
        return button;
    };

    // SETTING
    wxStaticBoxSizer* settingSizer =
        new wxStaticBoxSizer(new wxStaticBox(m_sidePanel, wxID_ANY, "SETTING"), wxVERTICAL);
    wxFlexGridSizer* settingGrid = makeFlexGrid();

    m_bitmapAngleLabel = makeLabel("Bitmap Angle");
    settingGrid->Add(m_bitmapAngleLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    // Spin controls at their own width: GTK draws the number and both buttons only when it has it.
    m_bitmapAngleSpin =
        new wxSpinCtrl(m_sidePanel, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, -360, 360, 0);
    settingGrid->Add(m_bitmapAngleSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_showGridLabel = makeLabel("Show Grid");
    settingGrid->Add(m_showGridLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    m_showGridChoice = makeChoice({"Both", "X-Axes", "Y-Axes", "None"}, 3);
    settingGrid->Add(m_showGridChoice, 0, wxEXPAND | wxBOTTOM, 5);

    m_xAxesScaleLabel = makeLabel("X-Axes Scale");
    settingGrid->Add(m_xAxesScaleLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_xAxesScaleChoice = makeChoice({"Linear", "Logarithmic", "Date/Time"}, 0);
    settingGrid->Add(m_xAxesScaleChoice, 0, wxRIGHT, 5);
    m_yAxesScaleLabel = makeLabel("Y-Axes Scale");
    settingGrid->Add(m_yAxesScaleLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    m_yAxesScaleChoice = makeChoice({"Linear", "Logarithmic", "Date/Time"}, 0);
    settingGrid->Add(m_yAxesScaleChoice, 0, wxEXPAND | wxBOTTOM, 5);

    m_decimalLabel = makeLabel("Decimal");
    settingGrid->Add(m_decimalLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    // Takes 0 to 10 and starts at 2.
    m_decimalSpin = new wxSpinCtrl(m_sidePanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxSP_ARROW_KEYS, 0, 10, 2);
    settingGrid->Add(m_decimalSpin, 0, wxRIGHT, 5);
    m_packageShownLabel = makeLabel("Package Shown");
    settingGrid->Add(m_packageShownLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    m_packageShownChoice = makeChoice({"Selected", "All Package", "None"}, 0);
    settingGrid->Add(m_packageShownChoice, 0, wxEXPAND, 5);

    settingSizer->Add(settingGrid, 0, wxEXPAND | wxALL, 5);

    m_calibrationPointsLabel = makeLabel("Calibration Points:");
    // The true argument underlines the text; the size is that of the normal font, so the heading
    // follows the system's font size.
    m_calibrationPointsLabel->SetFont(wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                                             wxFONTWEIGHT_NORMAL, true, wxEmptyString));
    settingSizer->Add(m_calibrationPointsLabel, 1, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 5);

    // Two rows, one for each calibration point. Of the 90 pixels the column labels take 30, which
    // leaves 60 for the rows; the width of -1 is left to the sizer.
    m_calibrationGrid = MakeGrid(wxSize(-1, 90), 2);
    // These cells can be typed into, and a finished change goes to OnCalibrationGridCellChanged.
    // The data grid further down is read-only.
    m_calibrationGrid->EnableEditing(true);
    settingSizer->Add(m_calibrationGrid, 0, wxEXPAND | wxALL, 5);

    // Proportion 0 here and 1 for the package group below: when the window gets taller, the
    // settings keep their height and the package group takes the rest.
    panelSizer->Add(settingSizer, 0, wxEXPAND | wxALL, 5);

    // DATA PACKAGE
    wxStaticBoxSizer* packageSizer =
        new wxStaticBoxSizer(new wxStaticBox(m_sidePanel, wxID_ANY, "DATA PACKAGE"), wxVERTICAL);

    // Starts empty at a fixed height of 80 pixels, so a longer list scrolls instead of pushing the
    // data grid down.
    m_packageList = new wxListBox(m_sidePanel, wxID_ANY, wxDefaultPosition, wxSize(-1, 80), 0, nullptr, 0);
    packageSizer->Add(m_packageList, 0, wxEXPAND | wxALL, 5);

    wxFlexGridSizer* packageGrid = makeFlexGrid();
    m_dataTypeLabel = makeLabel("Data Type");
    packageGrid->Add(m_dataTypeLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    m_dataTypeChoice = makeChoice({"Line", "Points"}, 0);
    packageGrid->Add(m_dataTypeChoice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_groupColourLabel = makeLabel("Group Colour");
    packageGrid->Add(m_groupColourLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    m_groupColourButton = makeColourButton();
    // wxEXPAND and a vertical alignment together make wx 3.2 assert; the button fills its cell.
    packageGrid->Add(m_groupColourButton, 0, wxEXPAND | wxTOP | wxRIGHT, 5);

    m_polygonTypeLabel = makeLabel("Polygon Type");
    packageGrid->Add(m_polygonTypeLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    m_polygonTypeChoice = makeChoice({"Open", "Close"}, 0);
    packageGrid->Add(m_polygonTypeChoice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_markerColourLabel = makeLabel("Marker Colour");
    packageGrid->Add(m_markerColourLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    m_markerColourButton = makeColourButton();
    packageGrid->Add(m_markerColourButton, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 5);

    packageSizer->Add(packageGrid, 0, wxEXPAND, 5);

    // Starts without rows; the default size is enough because the grid takes the spare height of
    // its group through proportion 1.
    m_dataGrid = MakeGrid(wxDefaultSize, 0);
    // Cells can be selected but not typed into. Selections and key presses go to the handlers that
    // the binding table connects to this grid.
    m_dataGrid->EnableEditing(false);
    packageSizer->Add(m_dataGrid, 1, wxEXPAND | wxALL, 5);

    panelSizer->Add(packageSizer, 1, wxEXPAND | wxALL, 5);

    // The panel owns the sizer from here on, and its best size, which SidePanelWidth reads, now
    // follows from the sizer's contents.
    m_sidePanel->SetSizer(panelSizer);
    m_sidePanel->Layout();
    panelSizer->Fit(m_sidePanel);
}

// Builds the right side of the splitter with the column of zoom and pick buttons. Like
// BuildSidePanel it needs m_splitter to exist.
void GUIFrame::BuildCanvasPanel()
{
    m_canvasPanel = new wxPanel(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    wxBoxSizer* canvasSizer = new wxBoxSizer(wxHORIZONTAL);
    // Kept in a member so that more windows can be placed in the row later. The sizer is
    // horizontal, so whatever is added after the button column stands to its right.
    m_canvasSizer = canvasSizer;

    wxBoxSizer* buttonSizer = new wxBoxSizer(wxVERTICAL);
    m_zoomInButton = new wxButton(m_canvasPanel, wxID_ANY, "Zoom In", wxDefaultPosition, wxDefaultSize, 0);
    buttonSizer->Add(m_zoomInButton, 0, wxALL, 5);
    m_zoomOutButton = new wxButton(m_canvasPanel, wxID_ANY, "Zoom Out", wxDefaultPosition, wxDefaultSize, 0);
    buttonSizer->Add(m_zoomOutButton, 0, wxALL, 5);
    // A toggle button stays pressed until it is clicked again, so it shows whether picking is on;
    // it starts released.
    m_pickModeButton = new wxToggleButton(m_canvasPanel, wxID_ANY, "Pick Mode", wxDefaultPosition, wxDefaultSize, 0);
    m_pickModeButton->SetValue(false);
    buttonSizer->Add(m_pickModeButton, 0, wxALL, 5);
    // With proportion 0 the column is as wide as its buttons, and the remaining width is free for
    // other items of the row.
    canvasSizer->Add(buttonSizer, 0, wxEXPAND, 5);

    m_canvasPanel->SetSizer(canvasSizer);
    m_canvasPanel->Layout();
    canvasSizer->Fit(m_canvasPanel);
}

// Shared by the first split and the idle handler, so both use one rule. A best width of 360 gives
// 400, and one of 430 gives 430, so a theme with wide controls does not get them cut off. The side
// panel must be built first.
int GUIFrame::SidePanelWidth() const
{
    // 400 pixels, or what the panel's controls need at their whole width where that is more.
    return std::max(400, m_sidePanel->GetBestSize().x);
}

// Sets the sash once more when the window first comes to rest, since a splitter can shift its sash
// while the frame is still getting its size. It then disconnects itself and runs no more.
void GUIFrame::OnSplitterIdle(wxIdleEvent&)
{
    m_splitter->SetSashPosition(SidePanelWidth());
    // Without this each idle event would put the sash back, and the user could not drag it to
    // another place.
    m_splitter->Disconnect(wxEVT_IDLE, wxIdleEventHandler(GUIFrame::OnSplitterIdle), nullptr, this);
}

// The binding table, shared by BindEvents and UnbindEvents so that the two always match.
#define TOLVEK_FRAME_BINDINGS(OP)                                                                                      \
    OP##Frame(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(GUIFrame::OnClose), wxID_ANY);                                   \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnNewProject), m_menuNewProject->GetId());  \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnOpenProject),                             \
              m_menuOpenProject->GetId());                                                                             \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnSaveProject),                             \
              m_menuSaveProject->GetId());                                                                             \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnSaveProjectAs),                           \
              m_menuSaveProjectAs->GetId());                                                                           \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnQuit), ID_MENU_QUIT);                     \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnUndo), m_menuUndo->GetId());              \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnRedo), m_menuRedo->GetId());              \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnCopyData), m_menuCopyData->GetId());      \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnSnapToFeature),                           \
              m_menuSnapToFeature->GetId());                                                                           \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnMagnifier), m_menuMagnifier->GetId());    \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnMagnifier), m_toolMagnifier->GetId());     \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnMagnifierFactor),                         \
              m_menuMagnifier2->GetId());                                                                              \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnMagnifierFactor),                         \
              m_menuMagnifier4->GetId());                                                                              \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnMagnifierFactor),                         \
              m_menuMagnifier8->GetId());                                                                              \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnZoomIn), m_menuZoomIn->GetId());          \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnZoomOut), m_menuZoomOut->GetId());        \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnFitPicture), m_menuFitPicture->GetId());  \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnPasteImage), m_menuPasteImage->GetId());  \
    OP##Frame(wxEVT_CHAR_HOOK, wxKeyEventHandler(GUIFrame::OnCharHook), wxID_ANY);                                     \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnImportImage),                             \
              m_menuImportImage->GetId());                                                                             \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnNewCalibration),                          \
              m_menuNewCalibration->GetId());                                                                          \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnAxisCalibration),                         \
              m_menuAxisCalibration->GetId());                                                                         \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnAxesGrid), m_menuAxesGrid->GetId());      \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnAddPackage), m_menuAddPackage->GetId());  \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnDeletePackage),                           \
              m_menuDeletePackage->GetId());                                                                           \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnExportData), m_menuExportData->GetId());  \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnExtractAutomatically),                    \
              m_menuExtractAutomatically->GetId());                                                                    \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnOrderAlongPath),                          \
              m_menuOrderAlongPath->GetId());                                                                          \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnHowTo), m_menuHowTo->GetId());            \
    OP##Frame(wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnAbout), ID_MENU_ABOUT);                   \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnNewProject), m_toolNewProject->GetId());   \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnOpenProject), m_toolOpenProject->GetId()); \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnSaveProject), m_toolSaveProject->GetId()); \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnSaveProjectAs),                            \
              m_toolSaveProjectAs->GetId());                                                                           \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnImportImage), m_toolImportImage->GetId()); \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnNewCalibration),                           \
              m_toolNewCalibration->GetId());                                                                          \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnAxisCalibration),                          \
              m_toolAxisCalibration->GetId());                                                                         \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnAddPackage), m_toolAddPackage->GetId());   \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnDeletePackage),                            \
              m_toolDeletePackage->GetId());                                                                           \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnExportData), m_toolExportData->GetId());   \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnHowTo), m_toolHowTo->GetId());             \
    OP##Frame(wxEVT_COMMAND_TOOL_CLICKED, wxCommandEventHandler(GUIFrame::OnAbout), m_toolAbout->GetId());             \
    OP##Control(m_bitmapAngleSpin, wxEVT_COMMAND_SPINCTRL_UPDATED, wxSpinEventHandler(GUIFrame::OnBitmapAngle));       \
    OP##Control(m_showGridChoice, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(GUIFrame::OnShowGrid));         \
    OP##Control(m_xAxesScaleChoice, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(GUIFrame::OnXAxesScale));     \
    OP##Control(m_yAxesScaleChoice, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(GUIFrame::OnYAxesScale));     \
    OP##Control(m_decimalSpin, wxEVT_COMMAND_SPINCTRL_UPDATED, wxSpinEventHandler(GUIFrame::OnDecimal));               \
    OP##Control(m_packageShownChoice, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(GUIFrame::OnPackageShown)); \
    OP##Control(m_calibrationGrid, wxEVT_GRID_CELL_CHANGED,                                                            \
                wxGridEventHandler(GUIFrame::OnCalibrationGridCellChanged));                                           \
    OP##Control(m_packageList, wxEVT_COMMAND_LISTBOX_SELECTED, wxCommandEventHandler(GUIFrame::OnPackageSelected));    \
    OP##Control(m_dataTypeChoice, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(GUIFrame::OnDataType));         \
    OP##Control(m_groupColourButton, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(GUIFrame::OnGroupColour));    \
    OP##Control(m_polygonTypeChoice, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(GUIFrame::OnPolygonType));   \
    OP##Control(m_markerColourButton, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(GUIFrame::OnMarkerColour));  \
    OP##Control(m_dataGrid, wxEVT_GRID_RANGE_SELECT, wxGridRangeSelectEventHandler(GUIFrame::OnDataGridRangeSelect));  \
    OP##Control(m_dataGrid, wxEVT_GRID_SELECT_CELL, wxGridEventHandler(GUIFrame::OnDataGridSelectCell));               \
    OP##Control(m_dataGrid, wxEVT_KEY_DOWN, wxKeyEventHandler(GUIFrame::OnDataGridKeyDown));                           \
    OP##Control(m_zoomInButton, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(GUIFrame::OnZoomIn));              \
    OP##Control(m_zoomOutButton, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(GUIFrame::OnZoomOut));            \
    OP##Control(m_pickModeButton, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, wxCommandEventHandler(GUIFrame::OnPickMode));

// The table joins its OP argument to Frame or Control, so TOLVEK_FRAME_BINDINGS(CONNECT) turns its
// entries into calls of CONNECTFrame and CONNECTControl. The Frame form also reorders the
// arguments: an entry (type, handler, id) becomes Connect(id, type, handler). An id of wxID_ANY
// accepts the event from any source.
#define CONNECTFrame(type, handler, id) Connect(id, type, handler)
// Connects on the control itself but passes this frame as the receiver, because the handlers are
// GUIFrame members and would otherwise be called on the control.
#define CONNECTControl(control, type, handler) control->Connect(type, handler, nullptr, this)
#define DISCONNECTFrame(type, handler, id) Disconnect(id, type, handler)
// Disconnect finds a connection by comparing its arguments, so it has to repeat the event type,
// handler and receiver of the Connect form above.
#define DISCONNECTControl(control, type, handler) control->Disconnect(type, handler, nullptr, this)

// Connects the whole table and then the recent projects. Their entry stands apart because it
// covers a range of nine ids, and the table's Frame form takes a single one. Calling this twice
// without UnbindEvents between would connect the handlers a second time.
void GUIFrame::BindEvents()
{
    // No semicolon follows because the table's entries bring their own.
    TOLVEK_FRAME_BINDINGS(CONNECT)
    Connect(wxID_FILE1, wxID_FILE9, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnRecentProject));
}

// Undoes BindEvents, and needs the menu items, tools and controls to be alive, as it reads their
// ids and pointers again. The table stays in step by itself, but the range of recent projects is
// written out in both methods, so a change to one must be made in the other.
void GUIFrame::UnbindEvents()
{
    TOLVEK_FRAME_BINDINGS(DISCONNECT)
    Disconnect(wxID_FILE1, wxID_FILE9, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(GUIFrame::OnRecentProject));
}
