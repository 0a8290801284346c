// The main window: every command and control handler, and the operations that refill the side
// panel from the document. It owns the project's context and hands it to its views. The handlers are spread over files by concern: tolvekdigitizerframe.cpp
// (lifecycle and side-panel refills), frame_project.cpp, frame_digitizer.cpp, frame_settings.cpp,
// frame_export.cpp, frame_help.cpp.
#pragma once

#include <memory>

#include "document/context.h"
#include "gui/guiframe.h"

class ExtractPanel;
class GUIPanel;
class RecentPlaces;

class TolvekDigitizerFrame : public GUIFrame, public DocumentListener
{
public:
    explicit TolvekDigitizerFrame(wxFrame* parent);
    ~TolvekDigitizerFrame() override;

    // Puts every control, both grids, the canvas and the project path back to the initial state.
    // Does not repaint the canvas.
    void ResetProject();
    // Rebuilds the calibration grid from the canvas's calibration points.
    void RefreshCalibrationGrid();
    // Shows package index's type, colours and polygon type; an invalid index changes nothing.
    void ShowPackageSettings(int index);
    // Refills the data grid with package index's points; an invalid index changes nothing.
    void ShowPackageData(int index);
    // Field 1 of the status bar: the mouse position the canvas reports.
    void SetPositionText(const wxString& text);
    // Writes the current project as an archive that replaces the file at path whole; false when
    // any step failed, with *reason (when given) saying why where the packing knows.
    bool WriteProjectArchive(const wxString& path, wxString* reason = nullptr);

    // The project is replaced by the archive at path, which becomes the project path; false, with
    // the current project and its path kept, when it could not be read (the user has been told).
    bool OpenProjectFile(const wxString& path);

    // Copy Data: the selected package's selected rows (all its points without a selection) as
    // tab-separated text with a header line onto the clipboard; false without a package or a
    // clipboard.
    bool CopyData();
    // A file from outside the file dialogs (dropped on the window, given on the command line):
    // a project (.tdp) is opened, asking first about unsaved changes as Open Project does; any
    // other file is imported as Import Image takes it. False when nothing changed.
    bool OpenFile(const wxString& path);
    // Import Image after its file dialog: a PDF asks for its page and resolution, a TIFF of
    // several pages for its page, and the picture becomes the document's in one undoable step.
    // False, with the user told why, when the picture stays as it was.
    bool ImportPictureFile(const wxString& path);
    // Edit > Paste Image: the picture on the clipboard (a picture file's bytes, a copied picture
    // file, or a bitmap) taken as Import Image takes a file. False when there was none (the user
    // is told) or it was refused.
    bool PasteImage();
    // The recent projects and the folders the file dialogs start in.
    RecentPlaces& GetRecentPlaces() { return *m_recent; }

    // The project the window shows, and its document.
    ProjectContext& GetContext() { return *m_context; }
    Document& GetDocument() { return m_context->Doc(); }
    const Document& GetDocument() const { return m_context->Doc(); }
    // A view of the document: the package list, the package controls, both grids, the setting
    // controls and the Edit menu follow what changed.
    void OnDocumentChanged(const DocumentChange& change) override;

    const wxString& GetProjectPath() const { return m_context->projectPath; }
    int GetGridDecimals() const { return m_gridDecimals; }

    // Digits after the point in every number written into the two grids; follows the Decimal
    // control and the calibration file, beside the canvas's own copy.
    int m_gridDecimals;

private:
    // Made before the canvas and every other view of it, gone after them.
    std::unique_ptr<ProjectContext> m_context;

public:
    // The canvas, in the builder's slot of the canvas panel.
    GUIPanel* m_canvas = nullptr;

protected:
    // Lifecycle
    void OnClose(wxCloseEvent& event) override;
    void OnQuit(wxCommandEvent& event) override;

    // Project commands
    void OnNewProject(wxCommandEvent& event) override;
    void OnOpenProject(wxCommandEvent& event) override;
    void OnSaveProject(wxCommandEvent& event) override;
    void OnSaveProjectAs(wxCommandEvent& event) override;
    void OnRecentProject(wxCommandEvent& event) override;

private:
    // How a save ended: written, given up by the user in the file dialog, failed (the user
    // has been told), or not written because the user chose to keep the project file as it is.
    // The close handler keeps the window open after a failed or a declined save.
    enum class SaveOutcome { Saved, Cancelled, Failed, NotReplaced };
    SaveOutcome SaveProject();
    SaveOutcome SaveProjectAs();
    // Before a save replaces the project file: when the file holds entries the open could not
    // read, or was changed on disk since it was opened or saved here, asks whether to replace
    // it, to save as another file, or neither.
    enum class ReplaceAnswer { Replace, SaveAs, Keep };
    ReplaceAnswer MayReplaceProjectFile();
    // Before the current project is given up: asks whether to save it when anything changed
    // since it was opened or saved. False when the user cancelled or the save failed.
    bool MayDiscardProject();

protected:
    // Edit commands; Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y wherever the focus is.
    void OnUndo(wxCommandEvent& event) override;
    void OnRedo(wxCommandEvent& event) override;
    void OnCopyData(wxCommandEvent& event) override;
    void OnPasteImage(wxCommandEvent& event) override;
    void OnCharHook(wxKeyEvent& event) override;

    // Digitizing commands
    void OnImportImage(wxCommandEvent& event) override;
    void OnNewCalibration(wxCommandEvent& event) override;
    void OnAxisCalibration(wxCommandEvent& event) override;
    void OnAxesGrid(wxCommandEvent& event) override;
    void OnAddPackage(wxCommandEvent& event) override;
    void OnDeletePackage(wxCommandEvent& event) override;
    void OnExportData(wxCommandEvent& event) override;
    // Shows the Extract Automatically panel beside the canvas, with its preview on the canvas.
    void OnExtractAutomatically(wxCommandEvent& event) override;
    void OnOrderAlongPath(wxCommandEvent& event) override;

    // Help
    void OnHowTo(wxCommandEvent& event) override;
    void OnAbout(wxCommandEvent& event) override;

    // Settings and view controls
    void OnBitmapAngle(wxSpinEvent& event) override;
    void OnShowGrid(wxCommandEvent& event) override;
    void OnXAxesScale(wxCommandEvent& event) override;
    void OnYAxesScale(wxCommandEvent& event) override;
    void OnDecimal(wxSpinEvent& event) override;
    void OnPackageShown(wxCommandEvent& event) override;
    void OnCalibrationGridCellChanged(wxGridEvent& event) override;
    void OnPackageSelected(wxCommandEvent& event) override;
    void OnDataType(wxCommandEvent& event) override;
    void OnGroupColour(wxCommandEvent& event) override;
    void OnPolygonType(wxCommandEvent& event) override;
    void OnMarkerColour(wxCommandEvent& event) override;
    void OnDataGridRangeSelect(wxGridRangeSelectEvent& event) override;
    void OnDataGridSelectCell(wxGridEvent& event) override;
    void OnDataGridKeyDown(wxKeyEvent& event) override;
    void OnZoomIn(wxCommandEvent& event) override;
    void OnZoomOut(wxCommandEvent& event) override;
    void OnPickMode(wxCommandEvent& event) override;

    // View menu (frame_view.cpp)
    void OnSnapToFeature(wxCommandEvent& event) override;
    void OnMagnifier(wxCommandEvent& event) override;
    void OnMagnifierFactor(wxCommandEvent& event) override;
    // The key M on the canvas turned the magnifier on or off.
    void OnCanvasMagnifier(wxCommandEvent& event);
    // The magnifier on or off, everywhere it shows, and kept for the next start.
    void ShowMagnifierChoice(bool on);
    void OnFitPicture(wxCommandEvent& event) override;

private:
    std::unique_ptr<RecentPlaces> m_recent;
    // The Extract Automatically panel (a child of the canvas panel, hidden until asked for); its
    // state is the context's extraction session.
    ExtractPanel* m_extractPanel = nullptr;
    // The canvas ended its extraction tool by itself: the panel shows it released.
    // The canvas's active tool changed: the Pick Mode button and the next step show it.
    void OnCanvasTool(wxCommandEvent& event);
    // The panel's Close: the panel and its preview go, the session keeps its choices.
    void OnCloseExtractPanel(wxCommandEvent& event);
    // How much wider the window was made to show the panel beside the canvas.
    int m_grownForPanel = 0;
    // The project at path becomes the first of the recent projects.
    void NoteRecentProject(const wxString& path);
    // Files dropped on the window are opened as OpenFile opens them.
    void InstallFileDrop();
    // The page and, for a PDF, the resolution asked for; false when the user cancelled or the
    // file cannot be used (the user has been told).
    bool ImportPdf(const wxString& path);
    bool ImportTiffPage(const wxString& path, unsigned pages, bool morePages);
    // The package whose points the data grid shows, or -1.
    int m_gridPackage = -1;
    // True while the data grid reports a selection the user made, which it already shows.
    bool m_gridReporting = false;

    void ShowPackageList();
    // A click of the two-point calibration was taken: tells the user when the pair is complete
    // or refused.
    void OnCanvasCalibrationPick(wxCommandEvent& event);
    // The axis clicks are all made: asks for their values until they make a calibration or the
    // user gives up.
    void OnCanvasAxisPicksDone(wxCommandEvent& event);
    // Tells the user why a calibration edit was refused; nothing when fault is None.
    void ShowCalibrationFault(CalibrationFault fault);
    void ShowViewSettings();
    // The data grid and the package controls for the selected package after change.
    void ShowSelectedPackage(const DocumentChange& change);
    void SelectGridRows(const DataPackage& package);
    // Adds the package's selected rows to the grid's selection.
    void AddGridRows(const DataPackage& package);
    void UpdateEditMenu();
    bool FocusInDataOrCanvas() const;
    void OnCanvasPosition(wxCommandEvent& event);

    // The menu command whose accelerator event is, or wxID_NONE. The grids take every key they
    // see before the toolkit looks for accelerators, so the window's key hook runs them itself.
    int AcceleratorCommand(const wxKeyEvent& event) const;
    // The Decimal control's number, as typed, once the control is left however it is left.
    void OnDecimalKillFocus(wxFocusEvent& event);
    // Deletes the rows the data grid shows selected.
    void DeleteGridSelection();
    // The data grid's columns as wide as the widest texts they show.
    void FitDataGridColumns();
    // Makes the row labels (the point numbers) wide enough for the largest of them.
    void FitDataGridRowLabels();
    void FitCalibrationGridColumns();
    // The first field of the status bar: what to do next at the step the user is at.
    void ShowNextStep();
    enum class NextStep { None, Calibrate, AddPackage };
    NextStep m_nextStep = NextStep::None;
    bool m_wasCalibrating = false;
    bool m_undoing = false;
    // Reads and keeps the View menu's Snap to Feature choice (wxConfigBase::Get; nothing is kept
    // where the program has no configuration).
    void LoadViewChoices();

    // Neutral package controls and an empty data grid: no package is selected.
    void ClearPackageControls();
    void FillPackageControls(const DataPackage& package);
    // Refills the data grid with package index of the document, which must name one.
    void FillDataGrid(int index);
    // Moves the grid's rows for a notice of the points shown; false when it takes a refill.
    bool MoveDataGridRows(const DocumentChange& change);

    friend struct FrameTestAccess;
    friend struct ExtractTestAccess;

public:
    // The text of the first status bar field for the current state.
    wxString NextStepText() const;
};
