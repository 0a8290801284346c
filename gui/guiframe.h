// Builder-style base class of the main window: it creates every control and binds every event
// to a virtual handler whose body only skips. The logic lives in TolvekDigitizerFrame.
#pragma once

#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/button.h>
#include <wx/choice.h>

#ifdef __WXGTK3__
// Repeats GTK's own typedef so that this header needs no GTK include; code that uses the pointer
// has to include GTK itself.
typedef struct _GtkToolbar GtkToolbar;
// The toolkit's tool bar inside tools (its handle may be a box around it), or null.
GtkToolbar* NativeToolbar(wxToolBar* tools);
#endif

// Both identifiers lie below the range wxWidgets keeps for its stock ones, so they cannot clash
// with wxID_FILE1 and its neighbours. A new identifier must avoid that range too.
#define ID_MENU_QUIT 1000
#define ID_MENU_ABOUT 1001

class GUIFrame : public wxFrame
{
protected:
    wxMenuBar* m_menubar;
    wxMenu* m_fileMenu;
    // File > Recent Projects; the main window's file history fills it.
    wxMenu* m_recentMenu;
    wxMenuItem* m_menuRecentProjects;
    wxMenu* m_editMenu;
    wxMenuItem* m_menuUndo;
    wxMenuItem* m_menuRedo;
    wxMenuItem* m_menuCopyData;
    wxMenu* m_menuView;
    wxMenuItem* m_menuSnapToFeature;
    wxMenuItem* m_menuZoomIn;
    wxMenuItem* m_menuZoomOut;
    wxMenuItem* m_menuFitPicture;
    wxMenuItem* m_menuPasteImage;
    wxMenuItem* m_menuAxesGrid;
    wxMenuItem* m_menuMagnifier;
    wxMenuItem* m_menuMagnifier2;
    wxMenuItem* m_menuMagnifier4;
    wxMenuItem* m_menuMagnifier8;
    wxToolBarToolBase* m_toolMagnifier;
    wxMenu* m_digitizerMenu;
    wxMenu* m_helpMenu;
    wxToolBar* m_toolBar;
    wxToolBarToolBase* m_toolNewProject;
    wxToolBarToolBase* m_toolOpenProject;
    wxToolBarToolBase* m_toolSaveProject;
    wxToolBarToolBase* m_toolSaveProjectAs;
    wxToolBarToolBase* m_toolImportImage;
    wxToolBarToolBase* m_toolNewCalibration;
    wxToolBarToolBase* m_toolAxisCalibration;
    wxToolBarToolBase* m_toolAddPackage;
    wxToolBarToolBase* m_toolDeletePackage;
    wxToolBarToolBase* m_toolExportData;
    wxToolBarToolBase* m_toolHowTo;
    wxToolBarToolBase* m_toolAbout;
    wxSplitterWindow* m_splitter;
    wxPanel* m_sidePanel;
    wxStaticText* m_bitmapAngleLabel;
    wxStaticText* m_showGridLabel;
    wxStaticText* m_xAxesScaleLabel;
    wxStaticText* m_yAxesScaleLabel;
    wxStaticText* m_decimalLabel;
    wxStaticText* m_packageShownLabel;
    wxStaticText* m_calibrationPointsLabel;
    wxGrid* m_calibrationGrid;
    wxStaticText* m_dataTypeLabel;
    wxStaticText* m_groupColourLabel;
    wxStaticText* m_polygonTypeLabel;
    wxStaticText* m_markerColourLabel;
    wxPanel* m_canvasPanel;
    // The canvas panel's row: the window that owns the project puts the canvas first in it,
    // before the zoom and pick buttons.
    wxBoxSizer* m_canvasSizer;
    wxButton* m_zoomInButton;
    wxButton* m_zoomOutButton;
    wxToggleButton* m_pickModeButton;

public:
    wxStatusBar* m_statusBar;
    wxSpinCtrl* m_bitmapAngleSpin;
    wxChoice* m_showGridChoice;
    wxChoice* m_xAxesScaleChoice;
    wxChoice* m_yAxesScaleChoice;
    wxSpinCtrl* m_decimalSpin;
    wxChoice* m_packageShownChoice;
    wxListBox* m_packageList;
    wxChoice* m_dataTypeChoice;
    wxButton* m_groupColourButton;
    wxChoice* m_polygonTypeChoice;
    wxButton* m_markerColourButton;
    wxGrid* m_dataGrid;

    // While this constructor runs, the derived part does not exist yet, so an event sent during it
    // reaches the skipping handlers below and not the overrides.
    GUIFrame(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(1043, 756),
             long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
    // The derived part is already destroyed when this runs, so overrides can no longer be reached
    // from here.
    ~GUIFrame() override;

protected:
    // Skipping lets the default handling destroy the frame. An override that keeps the window open
    // must not skip, and can veto only if event.CanVeto() allows it.
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnNewProject(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOpenProject(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSaveProject(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSaveProjectAs(wxCommandEvent& event) { event.Skip(); }
    // One of the recent projects (identifiers wxID_FILE1 to wxID_FILE9).
    virtual void OnRecentProject(wxCommandEvent& event) { event.Skip(); }
    virtual void OnQuit(wxCommandEvent& event) { event.Skip(); }
    virtual void OnUndo(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRedo(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCopyData(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPasteImage(wxCommandEvent& event) { event.Skip(); }
    // A char hook sees a key before the focused control does, so an override must skip each key it
    // does not use, or typing in the grids and spin controls stops working.
    virtual void OnCharHook(wxKeyEvent& event) { event.Skip(); }
    virtual void OnImportImage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnNewCalibration(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAxisCalibration(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAxesGrid(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAddPackage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDeletePackage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnExtractAutomatically(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOrderAlongPath(wxCommandEvent& event) { event.Skip(); }
    virtual void OnExportData(wxCommandEvent& event) { event.Skip(); }
    virtual void OnHowTo(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAbout(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBitmapAngle(wxSpinEvent& event) { event.Skip(); }
    virtual void OnShowGrid(wxCommandEvent& event) { event.Skip(); }
    virtual void OnXAxesScale(wxCommandEvent& event) { event.Skip(); }
    virtual void OnYAxesScale(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDecimal(wxSpinEvent& event) { event.Skip(); }
    virtual void OnPackageShown(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCalibrationGridCellChanged(wxGridEvent& event) { event.Skip(); }
    virtual void OnPackageSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDataType(wxCommandEvent& event) { event.Skip(); }
    virtual void OnGroupColour(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPolygonType(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMarkerColour(wxCommandEvent& event) { event.Skip(); }
    // A range event reports cells being deselected as well as selected; event.Selecting() tells
    // which.
    virtual void OnDataGridRangeSelect(wxGridRangeSelectEvent& event) { event.Skip(); }
    virtual void OnDataGridSelectCell(wxGridEvent& event) { event.Skip(); }
    // Keys that an override does not skip miss the grid's own handling, so the arrow keys would no
    // longer move its cursor.
    virtual void OnDataGridKeyDown(wxKeyEvent& event) { event.Skip(); }
    virtual void OnZoomIn(wxCommandEvent& event) { event.Skip(); }
    virtual void OnZoomOut(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPickMode(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSnapToFeature(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMagnifier(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMagnifierFactor(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFitPicture(wxCommandEvent& event) { event.Skip(); }

private:
    // Menu items, kept to bind and unbind by identifier.
    wxMenuItem* m_menuNewProject;
    // Private, unlike the items above, so a derived class has to reach these through the menu bar.
    wxMenuItem* m_menuOpenProject;
    wxMenuItem* m_menuSaveProject;
    wxMenuItem* m_menuSaveProjectAs;
    wxMenuItem* m_menuImportImage;
    wxMenuItem* m_menuNewCalibration;
    wxMenuItem* m_menuAxisCalibration;
    wxMenuItem* m_menuAddPackage;
    wxMenuItem* m_menuDeletePackage;
    wxMenuItem* m_menuExtractAutomatically;
    wxMenuItem* m_menuOrderAlongPath;
    wxMenuItem* m_menuExportData;
    wxMenuItem* m_menuHowTo;

    void BuildMenus();
    void BuildToolBar(wxSizer* mainSizer);
    void BuildSidePanel();
    void BuildCanvasPanel();
    // Must come after the controls and menu items it binds have been built, since their pointers
    // are unset until then.
    void BindEvents();
    // Unbind removes a handler only when event type, method and identifiers match those given to
    // Bind, so a change in BindEvents needs the same change here.
    void UnbindEvents();
    void OnSplitterIdle(wxIdleEvent& event);
    int SidePanelWidth() const;
    wxGrid* MakeGrid(const wxSize& size, int rows);
};
