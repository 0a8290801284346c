// The project as data of its own: packages, calibration, view settings and picture, with the
// digitizing rules, an undo history and notices to the views. Needs no window.
#pragma once

#include <memory>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "core/datapackage.h"
#include "core/extract/extract.h"
#include "core/settings.h"

// Everything a project holds.
struct ProjectState {
    std::vector<DataPackage> packages;
    int selectedPackage = -1;
    CalibrationSettings settings; // view settings and calibration
    wxImage picture;              // as imported, white as its mask colour; not ok without one
    wxString pictureName;
};

// What an edit changed, for the views.
struct DocumentChange {
    enum What : unsigned {
        PackageList = 1u << 0,     // packages added, removed or replaced
        Points = 1u << 1,          // points of `package`, see the range below
        PackageSettings = 1u << 2, // data type, polygon type or colours of `package`
        Calibration = 1u << 3,     // calibration points, axis scales, or the calibrating state
        ViewSettings = 1u << 4,    // angle, grid, decimals, package shown
        Selection = 1u << 5,       // the selected package or its selected points
        Picture = 1u << 6,         // the picture or the angle that turns it
        History = 1u << 7,         // what Undo and Redo would do
        Everything = 0xFFu,
    };
    unsigned what = 0;
    int package = -1;
    // With Points: rows [first, first + removed) of the package were replaced by rows
    // [first, first + inserted). first is -1 when the rows changed in no single range.
    int first = -1;
    int removed = 0;
    int inserted = 0;
};

class DocumentListener
{
public:
    virtual ~DocumentListener() = default;
    virtual void OnDocumentChanged(const DocumentChange& change) = 0;
};

// The selected package and its selected point rows.
struct PointSelection {
    int package = -1;
    std::vector<int> rows;
};

class Document
{
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // --- Reading ---
    const ProjectState& State() const { return m_state; }
    const std::vector<DataPackage>& Packages() const { return m_state.packages; }
    int SelectedPackage() const { return m_state.selectedPackage; }
    // The package at index, or null when index names none.
    const DataPackage* Package(int index) const;
    const CalibrationSettings& Settings() const { return m_state.settings; }
    const wxImage& Picture() const { return m_state.picture; }
    bool IsCalibrating() const { return m_calibrating; }
    int CalibrationPickCount() const { return m_calibCount; }
    // The largest selected row of the selected package, or -1.
    int LastSelectedPoint() const;
    // An image position in real chart coordinates with the current calibration.
    wxRealPoint ScreenToReal(double x, double y) const;
    // Converts every package's points again with the current calibration; the views hear of it.
    void RecalculateRealPoints();
    // The name the Add Package dialog proposes.
    wxString ProposedPackageName() const;

    // --- Bounds ---
    // A project holds no more than its data file may (kMaxDataPackages packages, kMaxDataPoints
    // points all packages together), so that whatever it holds is saved and read back. An edit
    // that would pass them (a pick, Add Package, found points, packages replaced, a load) is
    // refused with nothing changed, its message logged (wxLogError) unless the edit says
    // otherwise.
    // Why a project of `packages` packages and `points` points is refused; empty when it fits.
    static wxString BoundsRefusal(size_t packages, size_t points);
    // The points of all packages together.
    size_t PointCount() const;

    void AddListener(DocumentListener* listener);
    void RemoveListener(DocumentListener* listener);

    // --- The whole project (no history step; the history is cleared) ---
    // A new project: no picture, no packages, the default calibration and settings.
    void Reset();
    // Takes packages, settings and picture as a project file holds them: the real points are
    // computed with the settings' calibration, and the first package is selected with its last
    // point, as after opening a project. False, with the document as it was, beyond the bounds.
    bool Load(std::vector<DataPackage> packages, const CalibrationSettings& settings, wxImage picture,
              const wxString& pictureName);

    // --- Edits: each is one step of the history ---
    enum class PickResult { Added, Repeated, NoPackage, Full };
    // Inserts (x, y) after the last selected point of the selected package and makes it the
    // selection. A pick at the position of the previous one adds nothing (a double click), nor
    // does one beyond the bounds (Full).
    // Positions, here and in calibration picks, are kept at the ten decimals the files keep.
    PickResult PickPoint(double x, double y);
    // Deletes the selected points of the selected package. After one point its successor is
    // selected, after several the last point. False when nothing was deleted.
    bool DeleteSelectedPoints();
    // Appends a package with random colours and no points, and selects it. Line breaks in the
    // name become blanks, and it is cut to the length a data file keeps. False beyond the bounds.
    bool AddPackage(const wxString& name);
    // Removes package index; afterwards no package is selected.
    void DeletePackage(int index);
    void SetDataType(int index, DataType type);
    void SetPolygonType(int index, PolygonType type);
    void SetGroupColour(int index, const wxColour& colour);
    void SetMarkerColour(int index, const wxColour& colour);
    // Spin controls: a run of changes of one setting makes one step.
    void SetAngle(double degrees);
    void SetDecimals(int decimals);
    void SetGridMode(GridMode mode);
    void SetPackageShown(PackageShown mode);
    // An axis cannot be logarithmic under a calibration value of 0 or less: such a switch is
    // refused, nothing changes, and the fault says why. The date scale is linear in seconds.
    CalibrationFault SetXAxisLog(bool logarithmic);
    CalibrationFault SetYAxisLog(bool logarithmic);
    CalibrationFault SetXAxisScale(AxisScale scale);
    CalibrationFault SetYAxisScale(AxisScale scale);
    // One Real cell of the calibration grid: column 0 is Real X, 1 Real Y. The other value of the
    // row keeps the number it holds. The views hear of the calibration even when nothing changed
    // (a cell that names no point, the same number, or a value refused), so that they show what
    // is held again. A value of 0 or less on a logarithmic axis is refused with its fault.
    CalibrationFault SetCalibrationReal(int row, int column, double value);
    CalibrationFault SetCalibrationRealPoint(int row, double realX, double realY);
    // One value of the axis calibration in force: 0 X1, 1 X2, 2 Y1, 3 Y2. Refused, with
    // nothing changed, when the calibration would not convert with it.
    CalibrationFault SetAxisValue(int index, double value);
    // View > Axes Grid.
    void SetAxesGrid(bool shown);
    // The picture of Import Image.
    void SetPicture(wxImage picture, const wxString& name);
    // Moves the selected points of the selected package by (dx, dy) image pixels, as an arrow key
    // does. A run of moves of the same points, with no other edit or selection between them,
    // makes one step. False when nothing is selected.
    bool MoveSelectedPoints(double dx, double dy);
    // Puts point row of the selected package at (x, y), as dragging it does. The moves of one drag
    // (from the first to EndEditRun) make one step. False when row names no point.
    bool DragPoint(int row, double x, double y);
    // The next edit starts a step of its own, whatever it is: the end of a drag, or of a run.
    void EndEditRun();
    // The row of the selected package whose point lies nearest (x, y) within radius image pixels
    // (the marker's), or -1.
    int PointAt(double x, double y, double radius) const;
    // The points automatic extraction found (image positions, in their order) go into package
    // index as one step ("Extract Points"). With replaceIn, the package's points inside that region
    // go first. The found points take their places among the kept ones by X where those run in
    // X order, and follow them otherwise; the last found point becomes the selection. False when
    // index names no package, nothing would change, or the result would pass the bounds (its
    // message then goes to *refusal when given, to the log otherwise).
    bool AddFoundPoints(int index, const std::vector<wxRealPoint>& found, const extract::Region* replaceIn,
                        wxString* refusal = nullptr);
    // Orders the points of package index along their path, from the leftmost point to its
    // nearest neighbour and on (a loop, a hysteresis curve), one step ("Order Along Path").
    // False when index names no package, the order stays the same, or progress (told as the
    // order goes on) said stop, which leaves everything as it was.
    bool OrderAlongPath(int index, const extract::OrderProgress& progress = nullptr);
    // The packages of a data file replace the current ones (selecting the first, at its last point).
    // False, with nothing changed, beyond the bounds.
    bool ReplacePackages(std::vector<DataPackage> packages);
    // The settings of a calibration file replace the current ones.
    void ApplySettings(const CalibrationSettings& settings);

    // --- Calibration by two picks (one step when it completes) ---
    // Forgets the calibration points and waits for two picks.
    void BeginCalibration();
    enum class CalibrationPickResult { NotCalibrating, NeedMore, Valid, SameXOrY };
    // The second pick needs another X and another Y than the first; SameXOrY drops it again.
    CalibrationPickResult CalibrationPick(double x, double y);

    // --- Axis calibration (one step when it completes) ---
    // Waits for the clicks on the axes: four (X1, X2 on the X axis, Y1, Y2 on the Y axis), or
    // three (the origin, standing for X1 and Y1, then X2 and Y2). The calibration in force stays
    // as it is until FinishAxisCalibration succeeds.
    void BeginAxisCalibration(bool threePoints);
    bool IsAxisCalibrating() const { return m_axisCalibrating; }
    bool IsAxisThreePoints() const { return m_axisThree; }
    // The clicks so far, in their order.
    const std::vector<wxRealPoint>& AxisPicks() const { return m_axisPicks; }
    int AxisPicksNeeded() const { return m_axisThree ? 3 : 4; }
    enum class AxisPickResult { NotCalibrating, NeedMore, AllPicked, SamePlace };
    // A click at the place of the click before it is dropped again (SamePlace).
    AxisPickResult AxisCalibrationPick(double x, double y);
    // With all clicks made: the values X1, X2, Y1, Y2 make the axis calibration, one step.
    // Refused with its fault (nothing changes, the clicks are kept) when they do not convert.
    CalibrationFault FinishAxisCalibration(double x1, double x2, double y1, double y2);
    // Forgets the clicks; the calibration in force stays.
    void CancelAxisCalibration();

    // --- Selection (no history step) ---
    // Selects package index with its last point (or none when it has none).
    void SelectPackage(int index);
    // The rows of package index that name points become its selection.
    void SetSelectedPoints(int index, const std::vector<int>& rows);

    // --- History ---
    bool CanUndo() const;
    bool CanRedo() const;
    // The name of the step Undo or Redo would take back or do again ("Delete Points").
    wxString UndoName() const;
    wxString RedoName() const;
    // While a calibration waits for its picks, Undo abandons it and restores the old calibration.
    void Undo();
    void Redo();
    void ClearHistory();
    // Whether anything changed since the last Load, Reset or MarkSaved.
    bool IsModified() const;
    void MarkSaved();
    // Bytes the history holds beyond the object itself, roughly.
    size_t HistoryBytes() const;
    // What the history may hold. Past it the oldest steps are dropped (then the farthest Redo
    // steps). Pictures are kept packed: a 50-MP photo takes about 80 MB, a 50-MP chart about 1 MB,
    // so this keeps six such photos or hundreds of charts, at a fiftieth of the memory the
    // picture limits allow a machine, and a few times the 150 MB of the picture shown.
    static constexpr size_t kHistoryBudget = size_t(512) << 20;
    // Whether steps older than the oldest one Undo reaches were dropped, to stay within the budget
    // or because memory ran out, since the last Load, Reset or ClearHistory.
    bool OlderStepsDropped() const { return m_dropped; }
    // With nothing left to undo: why, when it is not the start of the history ("older steps were
    // dropped to save memory"); empty otherwise.
    wxString UndoNote() const;

    class Step;

private:
    ProjectState m_state;
    bool m_calibrating = false;
    int m_calibCount = 0;
    CalibrationSettings m_beforeCalibration;
    double m_lastPickX = -1.0;
    double m_lastPickY = -1.0;
    std::vector<DocumentListener*> m_listeners;
    std::vector<std::unique_ptr<Step>> m_undo;
    std::vector<std::unique_ptr<Step>> m_redo;
    // The undo depth at the last save; -1 when that state can no longer be reached.
    long m_savedDepth = 0;
    // A step may take the next edit of the same control into itself while this is true.
    bool m_mergeOpen = false;
    // The sum of the steps' Bytes, kept as they change, and the most it may reach.
    size_t m_heldBytes = 0;
    size_t m_historyBudget = kHistoryBudget;
    bool m_dropped = false;

    friend struct DocumentTestAccess;
    friend class DocumentSteps;

    void Notify(const DocumentChange& change);
    void Notify(unsigned what, int package = -1);
    PointSelection CurrentSelection() const;
    // Package index becomes the selected one, its last point the selection (none without points).
    void SelectAtLastPoint(int index);
    void RestoreSelection(const PointSelection& selection);
    // Adds a done step to the history; it may merge into the one before.
    void Push(std::unique_ptr<Step> step);
    // Drops the count oldest undo steps, or the count farthest redo steps.
    void DropOldest(size_t count);
    void DropFarthestRedo(size_t count);
    void ClearRedo();
    // Drops the oldest steps, then the farthest redo steps, until the history is within its budget.
    void KeepWithinBudget();
    // Push, then one notice of what the step changed, with the history.
    void Finish(std::unique_ptr<Step> step, DocumentChange change);
    // The notice after an undo or redo: what the step changed, the selection and the history.
    void Tell(DocumentChange change);
    void RecalculateRealPoints(DataPackage& package) const;
    // RecalculateRealPoints without a notice, for edits that send their own.
    void ConvertAllPoints();
    // Sets the settings, recomputing the real points; returns what differs from before.
    DocumentChange ChangeSettings(const CalibrationSettings& next);
    void SettingsStep(const CalibrationSettings& next, const wxString& name, int mergeKey);
    // One step that sets a field of a package's look, or of the settings, to value; nothing when
    // it holds value already.
    template <typename T> void SetLook(int index, T DataPackage::*field, const T& value, const wxString& name);
    template <typename T>
    void SetSetting(T CalibrationSettings::*field, const T& value, const wxString& name, int mergeKey);
    CalibrationFault SetAxisScale(bool xAxis, AxisScale scale);
    bool m_axisCalibrating = false;
    bool m_axisThree = false;
    std::vector<wxRealPoint> m_axisPicks;
};
