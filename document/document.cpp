// The project document: its edits as steps of a history, and the notices to its views.
#include "document/document.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/conversion.h"
#include "core/databounds.h"
#include "core/numbers.h"
#include "core/packagenames.h"
#include "document/packedpicture.h"

#include <wx/log.h>

namespace {

// A package colour from three calls of rand(), never seeded, so every run gives the same
// sequence: each channel is the low eight bits of the negated value; blue first, then green, red.
wxColour RandomColour()
{
    // The minus binds before the mask: 1 gives -1 & 0xFF = 255, 41 gives 215 and 256 gives 0.
    // Separate statements fix which call feeds which channel; as arguments of one call their order
    // would be open.
    const unsigned char blue = static_cast<unsigned char>(-std::rand() & 0xFF);
    const unsigned char green = static_cast<unsigned char>(-std::rand() & 0xFF);
    const unsigned char red = static_cast<unsigned char>(-std::rand() & 0xFF);
    return wxColour(red, green, blue, 255);
}

// A position as the project files keep it (ten decimals), so that saving and opening again
// changes no number the program shows or exports.
double AsKept(double value)
{
    // One third becomes 0.3333333333. Positions that differ only beyond the tenth decimal become
    // equal, which the comparisons for repeated picks and unmoved points rely on.
    return ReadCDouble(FormatNumber(value, 10));
}

// Merge keys of the settings whose controls step through values one click at a time.
enum MergeKey { kNoMerge = 0, kMergeAngle = 1, kMergeDecimals = 2 };
// The kinds of point moves: by the arrow keys, or by dragging.
enum MoveKind { kMoveByKeys = 1, kMoveByDrag = 2 };

// The sorted, distinct rows of rows that name one of count points.
std::vector<int> ValidRows(const std::vector<int>& rows, int count)
{
    // Rows {3, -1, 2, 3, 7} with count 5 give {2, 3}. The steps that move and delete points need
    // this form: they read the first and last row as the ends of the range and walk the rows in
    // step with the points.
    std::vector<int> valid;
    valid.reserve(rows.size());
    for (int row : rows)
        if (row >= 0 && row < count)
            valid.push_back(row);
    // Sorting comes first because std::unique drops only neighbouring duplicates.
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    return valid;
}

} // namespace

// One step of the history: it has been done when it is pushed, and knows how to take itself
// back and do itself again. Steps keep what changed, never a copy of the whole project.
class Document::Step
{
public:
    explicit Step(wxString name) : m_name(std::move(name)) { }
    // Virtual because the history holds its steps through pointers to this base.
    virtual ~Step() = default;
    // Each returns what it changed; the caller tells the views, with the selection, at once.
    virtual DocumentChange Undo(Document& doc) = 0;
    virtual DocumentChange Redo(Document& doc) = 0;
    // Takes the later step next into this one when both change the same control in a row.
    virtual bool Merge(Step&) { return false; }
    // The history adds this to a running total when a step goes in and subtracts it when the step
    // leaves. The value must therefore stay the same while a step is held; code that may change it
    // (Merge, Undo, Redo) takes the old value off first.
    virtual size_t Bytes() const { return sizeof(*this); }
    // True when the last Undo or Redo could not be done for want of memory: nothing changed.
    virtual bool Failed() const { return false; }

    const wxString& Name() const { return m_name; }
    // The selection around the edit. The edit fills in before ahead of its first change; Push
    // fills in after, so the new selection must be set by then. Undo restores the one, Redo the
    // other.
    PointSelection before;
    PointSelection after;

private:
    wxString m_name;
};

// The steps, with access to the document's state.
class DocumentSteps
{
public:
    // A point inserted into a package.
    class InsertPoint : public Document::Step
    {
    public:
        InsertPoint(int package, int row, wxRealPoint point)
            : Step("Pick Point"), m_package(package), m_row(row), m_point(point)
        { }
        DocumentChange Undo(Document& doc) override
        {
            // Package and row are plain indexes. They still fit because steps are taken back
            // strictly in reverse order, so the package stands as it did right after this step.
            DataPackage& p = doc.m_state.packages[m_package];
            p.screenPoints.erase(p.screenPoints.begin() + m_row);
            p.realPoints.erase(p.realPoints.begin() + m_row);
            return {DocumentChange::Points, m_package, m_row, 1, 0};
        }
        DocumentChange Redo(Document& doc) override
        {
            DataPackage& p = doc.m_state.packages[m_package];
            p.screenPoints.insert(p.screenPoints.begin() + m_row, m_point);
            // The real point is not kept in the step: it is derived again from the image position
            // with the calibration in force.
            p.realPoints.insert(p.realPoints.begin() + m_row, doc.ScreenToReal(m_point.x, m_point.y));
            return {DocumentChange::Points, m_package, m_row, 0, 1};
        }
        size_t Bytes() const override
        {
            // Capacity rather than size, as that is the memory the vectors hold.
            return sizeof(*this) + before.rows.capacity() * sizeof(int) + after.rows.capacity() * sizeof(int);
        }

    private:
        int m_package, m_row;
        wxRealPoint m_point;
    };

    // Points of a package moved: their rows with the positions before and after.
    class MovePoints : public Document::Step
    {
    public:
        // The base is initialised before the members, so rows still has its contents when its size
        // picks the name, although it is moved from afterwards.
        MovePoints(int package, std::vector<int> rows, std::vector<wxRealPoint> from, std::vector<wxRealPoint> to,
                   int kind)
            : Step(rows.size() == 1 ? "Move Point" : "Move Points"), m_package(package), m_rows(std::move(rows)),
              m_from(std::move(from)), m_to(std::move(to)), m_kind(kind)
        { }
        DocumentChange Undo(Document& doc) override { return Put(doc, m_from); }
        DocumentChange Redo(Document& doc) override { return Put(doc, m_to); }
        // A later move of the same rows, of the same kind, is the continuation of this one.
        bool Merge(Step& later) override
        {
            // The cast gives null for a step of another class, which then becomes a step of its
            // own.
            MovePoints* next = dynamic_cast<MovePoints*>(&later);
            if (!next || next->m_kind != m_kind || next->m_package != m_package || next->m_rows != m_rows)
                return false;
            // m_from stays, so one undo goes back to the start of the run: a move from (10, 10) to
            // (11, 10) followed by one to (12, 10) becomes a single step from (10, 10) to (12,
            // 10).
            m_to = next->m_to;
            after = next->after;
            return true;
        }
        size_t Bytes() const override
        {
            return sizeof(*this) + m_rows.capacity() * sizeof(int) +
                   (m_from.capacity() + m_to.capacity()) * sizeof(wxRealPoint);
        }
        // Sets the rows to the positions and tells which range of rows changed.
        DocumentChange Put(Document& doc, const std::vector<wxRealPoint>& positions)
        {
            // Both point lists are written together, since entry i of one belongs to entry i of
            // the other. positions must be as long as m_rows.
            DataPackage& p = doc.m_state.packages[m_package];
            for (size_t i = 0; i < m_rows.size(); ++i) {
                p.screenPoints[m_rows[i]] = positions[i];
                p.realPoints[m_rows[i]] = doc.ScreenToReal(positions[i].x, positions[i].y);
            }
            // The range runs from the first moved row to the last and takes in the unmoved rows
            // between: rows 2 and 5 give first 2 and count 4. The rows must not be empty. Equal
            // removed and inserted counts say that the length did not change.
            const int first = m_rows.front(), count = m_rows.back() - m_rows.front() + 1;
            return {DocumentChange::Points, m_package, first, count, count};
        }

    private:
        int m_package;
        std::vector<int> m_rows; // sorted, distinct
        std::vector<wxRealPoint> m_from, m_to;
        int m_kind;
    };

    // Points deleted from a package: only the deleted points are kept, with their rows.
    class DeletePoints : public Document::Step
    {
    public:
        DeletePoints(int package, std::vector<int> rows, std::vector<wxRealPoint> points)
            : Step(rows.size() == 1 ? "Delete Point" : "Delete Points"), m_package(package), m_rows(std::move(rows)),
              m_points(std::move(points))
        { }
        // Removes the rows (sorted, distinct, valid) from the package in one pass.
        static void Remove(DataPackage& p, const std::vector<int>& rows)
        {
            // Packs the remaining points towards the front. With five points and rows {1, 3}, out
            // starts at 1, point 2 goes to place 1, point 4 to place 2, and both lists are cut to
            // three. Needs at least one row, as rows.front() is read at once.
            size_t out = rows.front(), next = 0;
            for (size_t i = rows.front(); i < p.screenPoints.size(); ++i) {
                if (next < rows.size() && static_cast<size_t>(rows[next]) == i) {
                    ++next;
                    continue;
                }
                // out is behind i by the number of rows skipped, so no point is overwritten before
                // it has been copied.
                p.screenPoints[out] = p.screenPoints[i];
                p.realPoints[out] = p.realPoints[i];
                ++out;
            }
            p.screenPoints.resize(out);
            p.realPoints.resize(out);
        }
        DocumentChange Undo(Document& doc) override
        {
            DataPackage& p = doc.m_state.packages[m_package];
            // Weaves two sorted runs together. Three points left and rows {1, 3} make five places:
            // 1 and 3 take the deleted points, while 0, 2 and 4 take the remaining ones in their
            // order.
            const size_t total = p.screenPoints.size() + m_rows.size();
            std::vector<wxRealPoint> screen(total), real(total);
            size_t from = 0, next = 0;
            for (size_t i = 0; i < total; ++i) {
                if (next < m_rows.size() && static_cast<size_t>(m_rows[next]) == i) {
                    screen[i] = m_points[next];
                    // A deleted point was kept by its image position alone, so its real values are
                    // worked out again; the remaining points bring theirs along.
                    real[i] = doc.ScreenToReal(m_points[next].x, m_points[next].y);
                    ++next;
                } else {
                    screen[i] = p.screenPoints[from];
                    real[i] = p.realPoints[from];
                    ++from;
                }
            }
            p.screenPoints = std::move(screen);
            p.realPoints = std::move(real);
            // The count handed over is that of the package without the deleted points, in both
            // directions.
            return Change(static_cast<int>(total) - static_cast<int>(m_rows.size()), false);
        }
        // Also carries out the deletion the first time, so doing and redoing share one path.
        DocumentChange Redo(Document& doc) override
        {
            DataPackage& p = doc.m_state.packages[m_package];
            const int before = static_cast<int>(p.screenPoints.size());
            Remove(p, m_rows);
            return Change(before - static_cast<int>(m_rows.size()), true);
        }
        size_t Bytes() const override
        {
            return sizeof(*this) + m_rows.capacity() * sizeof(int) + m_points.capacity() * sizeof(wxRealPoint) +
                   (before.rows.capacity() + after.rows.capacity()) * sizeof(int);
        }

    private:
        // The change notice: one row when one point went or came back, else the rows from the
        // first one on.
        DocumentChange Change(int shortCount, bool deleted) const
        {
            // With five points and rows {1, 3}, shortCount is 3, tail is 2 and longTail is 4.
            // Deleting reports four rows from row 1 replaced by two, and undoing reports two
            // replaced by four. Rows before the first deleted one are left out of the notice.
            DocumentChange change;
            change.what = DocumentChange::Points;
            change.package = m_package;
            change.first = m_rows.front();
            const int tail = shortCount - m_rows.front();
            const int longTail = tail + static_cast<int>(m_rows.size());
            change.removed = deleted ? longTail : tail;
            change.inserted = deleted ? tail : longTail;
            // A single row has nothing unchanged behind it to fold in, so the exact notice is
            // given: deleting row 1 of five says one removed and none inserted, instead of four
            // replaced by three.
            if (m_rows.size() == 1) {
                change.removed = deleted ? 1 : 0;
                change.inserted = deleted ? 0 : 1;
            }
            return change;
        }
        int m_package;
        std::vector<int> m_rows;
        std::vector<wxRealPoint> m_points;
    };

    // A package added (inserted is true) or deleted at index.
    class PackageInOut : public Document::Step
    {
    public:
        // inserted states what Redo does. For a deletion the package handed in is empty, and the
        // first Redo moves the real one into the step.
        PackageInOut(const wxString& name, int index, DataPackage package, bool inserted)
            : Step(name), m_index(index), m_package(std::move(package)), m_inserted(inserted)
        { }
        DocumentChange Undo(Document& doc) override { return Apply(doc, !m_inserted); }
        DocumentChange Redo(Document& doc) override { return Apply(doc, m_inserted); }
        size_t Bytes() const override
        {
            // Doubled for the real points, which match the image points in number.
            return sizeof(*this) + m_package.screenPoints.capacity() * 2 * sizeof(wxRealPoint);
        }

    private:
        DocumentChange Apply(Document& doc, bool insert)
        {
            std::vector<DataPackage>& packages = doc.m_state.packages;
            if (insert) {
                // The package is moved, not copied, so its points sit either in the document or in
                // the step. The assignment after it leaves the step with a plain empty package
                // rather than a moved-from one.
                packages.insert(packages.begin() + m_index, std::move(m_package));
                m_package = DataPackage();
            } else {
                // The package must be taken out before erase closes the gap, or the one behind it
                // would be taken instead.
                m_package = std::move(packages[m_index]);
                packages.erase(packages.begin() + m_index);
            }
            return {DocumentChange::PackageList};
        }
        int m_index;
        DataPackage m_package;
        bool m_inserted;
    };

    // A package's look: its types and colours.
    class PackageLook : public Document::Step
    {
    public:
        // The four values travel as one set, so a change to one of them is stored with the other
        // three as they stood.
        struct Look {
            DataType dataType;
            PolygonType polygonType;
            wxColour group, marker;
        };
        static Look Of(const DataPackage& p) { return {p.dataType, p.polygonType, p.groupColour, p.markerColour}; }
        static void Set(DataPackage& p, const Look& look)
        {
            p.dataType = look.dataType;
            p.polygonType = look.polygonType;
            p.groupColour = look.group;
            p.markerColour = look.marker;
        }
        PackageLook(const wxString& name, int index, Look old, Look now)
            : Step(name), m_index(index), m_old(old), m_now(now)
        { }
        DocumentChange Undo(Document& doc) override { return Apply(doc, m_old); }
        DocumentChange Redo(Document& doc) override { return Apply(doc, m_now); }

    private:
        DocumentChange Apply(Document& doc, const Look& look)
        {
            Set(doc.m_state.packages[m_index], look);
            return {DocumentChange::PackageSettings, m_index};
        }
        int m_index;
        Look m_old, m_now;
    };

    // The view settings and the calibration, before and after.
    class Settings : public Document::Step
    {
    public:
        Settings(const wxString& name, CalibrationSettings old, CalibrationSettings now, int mergeKey)
            : Step(name), m_old(std::move(old)), m_now(std::move(now)), m_mergeKey(mergeKey)
        { }
        // ChangeSettings compares with the settings in force and reports what differs, so undoing
        // a change of decimals does not make the views reload the picture or the points.
        DocumentChange Undo(Document& doc) override { return doc.ChangeSettings(m_old); }
        DocumentChange Redo(Document& doc) override { return doc.ChangeSettings(m_now); }
        bool Merge(Step& next) override
        {
            // A run of clicks taking the decimals from 3 to 4 to 5 becomes one step, and its undo
            // goes back to 3. Steps with kNoMerge stay apart even when both carry it.
            Settings* later = dynamic_cast<Settings*>(&next);
            if (!later || m_mergeKey == kNoMerge || later->m_mergeKey != m_mergeKey)
                return false;
            m_now = later->m_now;
            after = later->after;
            return true;
        }

    private:
        CalibrationSettings m_old, m_now;
        int m_mergeKey;
    };

    // The picture, swapped with the one kept here packed.
    class Picture : public Document::Step
    {
    public:
        // The step holds whichever picture is not shown: the earlier one after the import, the
        // imported one after an undo. That is why Undo and Redo are the same swap.
        Picture(PackedPicture other, wxString otherName)
            : Step("Import Image"), m_other(std::move(other)), m_otherName(std::move(otherName))
        { }
        DocumentChange Undo(Document& doc) override { return Swap(doc); }
        DocumentChange Redo(Document& doc) override { return Swap(doc); }
        size_t Bytes() const override
        {
            // The packed size changes with each swap, as the two pictures need not be equally
            // large.
            return sizeof(*this) + m_other.Bytes() + (before.rows.capacity() + after.rows.capacity()) * sizeof(int);
        }
        bool Failed() const override { return m_failed; }

    private:
        DocumentChange Swap(Document& doc)
        {
            // Both or nothing: the picture shown packed, and the one kept here unpacked.
            PackedPicture shown(doc.m_state.picture);
            wxImage kept = m_other.Unpack();
            // Holding no picture is a valid state, for an import into a project without one, so an
            // empty result of Unpack counts as a failure only when a picture was packed. The flag
            // is set afresh on each swap.
            m_failed = !shown.IsComplete() || (m_other.HoldsPicture() && !kept.IsOk());
            if (m_failed)
                return {};
            // From here on nothing is given up halfway: the picture, its packed counterpart and
            // the names change places together.
            doc.m_state.picture = kept;
            m_other = std::move(shown);
            std::swap(doc.m_state.pictureName, m_otherName);
            return {DocumentChange::Picture};
        }
        PackedPicture m_other;
        wxString m_otherName;
        bool m_failed = false;
    };

    // All packages, swapped with the ones kept here (a data file read).
    class Packages : public Document::Step
    {
    public:
        explicit Packages(std::vector<DataPackage> other) : Step("Read Data File"), m_other(std::move(other)) { }
        DocumentChange Undo(Document& doc) override { return Swap(doc); }
        DocumentChange Redo(Document& doc) override { return Swap(doc); }

    private:
        DocumentChange Swap(Document& doc)
        {
            // A swap is its own inverse, so one function serves both directions and the packages
            // exist once, either in the document or here.
            std::swap(doc.m_state.packages, m_other);
            // The points kept here were converted with the calibration of their time.
            doc.ConvertAllPoints();
            return {DocumentChange::PackageList};
        }
        std::vector<DataPackage> m_other;
    };

    // A package's points as a whole, swapped with the ones kept here (points found by extraction,
    // a new order of them).
    class PackagePoints : public Document::Step
    {
    public:
        PackagePoints(const wxString& name, int package, std::vector<wxRealPoint> other)
            : Step(name), m_package(package), m_other(std::move(other))
        { }
        DocumentChange Undo(Document& doc) override { return Swap(doc); }
        DocumentChange Redo(Document& doc) override { return Swap(doc); }
        size_t Bytes() const override
        {
            return sizeof(*this) + m_other.capacity() * sizeof(wxRealPoint) +
                   (before.rows.capacity() + after.rows.capacity()) * sizeof(int);
        }

    private:
        DocumentChange Swap(Document& doc)
        {
            DataPackage& p = doc.m_state.packages[m_package];
            // Read before the swap, when the list still has the length the views know.
            const int removed = static_cast<int>(p.screenPoints.size());
            std::swap(p.screenPoints, m_other);
            // The step keeps image positions alone; this also brings the list of real points to
            // the new length.
            doc.RecalculateRealPoints(p);
            return {DocumentChange::Points, m_package, 0, removed, static_cast<int>(p.screenPoints.size())};
        }
        int m_package;
        std::vector<wxRealPoint> m_other;
    };
};

Document::Document()
{
    // Going through Load gives a new document the same starting state as a reset one. No listener
    // is registered yet, so its notices reach nobody.
    Reset();
}

// Defined here, where Step is a complete type, which the owning pointers in the history need in
// order to delete their steps.
Document::~Document() = default;

const DataPackage* Document::Package(int index) const
{
    // The pointer leads into the vector of packages, so it holds only until that list changes.
    return IsPackageIndex(index, m_state.packages) ? &m_state.packages[index] : nullptr;
}

int Document::LastSelectedPoint() const
{
    const DataPackage* package = Package(m_state.selectedPackage);
    if (!package || package->selectedRows.empty())
        return -1;
    // The rows are in the order they were reported, not sorted, so the largest has to be searched
    // for. The -1 above lets PickPoint add one and insert at row 0.
    return *std::max_element(package->selectedRows.begin(), package->selectedRows.end());
}

wxRealPoint Document::ScreenToReal(double x, double y) const
{
    // Builds the calibration anew on each call, which suits single points; for whole packages
    // RecalculateRealPoints builds it once.
    return m_state.settings.MakeCalibration().ToReal(x, y);
}

wxString Document::ProposedPackageName() const
{
    return ProposePackageName(m_state.packages);
}

void Document::AddListener(DocumentListener* listener)
{
    // The list holds plain pointers and does not own them: a listener must remove itself before it
    // is destroyed. Listeners are told in the order they were added.
    m_listeners.push_back(listener);
}

void Document::RemoveListener(DocumentListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void Document::Notify(const DocumentChange& change)
{
    // A listener may remove itself while it is told.
    const std::vector<DocumentListener*> listeners = m_listeners;
    // The loop runs over the copy because erasing from m_listeners would invalidate its iterators.
    // The search then skips a listener that an earlier one has removed, whose pointer may already
    // be dead. One added during the notice is first told of the next change.
    for (DocumentListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->OnDocumentChanged(change);
}

void Document::Notify(unsigned what, int package)
{
    DocumentChange change;
    change.what = what;
    change.package = package;
    Notify(change);
}

// --- The whole project ---

void Document::Reset()
{
    Load({}, CalibrationSettings(), wxImage(), wxString());
}

wxString Document::BoundsRefusal(size_t packages, size_t points)
{
    // An empty string means that the counts fit. When both are too large, the packages are named.
    if (FitsDataFile(packages, points))
        return wxString();
    if (packages > kMaxDataPackages)
        return wxString::Format("The project would hold %zu packages, more than the %zu a project file can hold; "
                                "nothing was changed.",
                                packages, kMaxDataPackages);
    return wxString::Format("The project would hold %zu points, more than the %zu a project file can hold; "
                            "nothing was changed.",
                            points, kMaxDataPoints);
}

size_t Document::PointCount() const
{
    return CountPoints(m_state.packages);
}

namespace {

// Logs the refusal of a project of that many packages and points; true when there is one.
bool RefuseBeyondBounds(size_t packages, size_t points)
{
    // Asked before an edit changes anything, so that a refusal leaves document and history alone.
    // Code that wants to show the text itself calls BoundsRefusal.
    const wxString refusal = Document::BoundsRefusal(packages, points);
    if (refusal.empty())
        return false;
    wxLogError("%s", refusal);
    return true;
}

} // namespace

bool Document::Load(std::vector<DataPackage> packages, const CalibrationSettings& settings, wxImage picture,
                    const wxString& pictureName)
{
    // Must run before the packages are moved away, and before the old project is dropped: on a
    // refusal the document goes on as it was.
    if (RefuseBeyondBounds(packages.size(), CountPoints(packages)))
        return false;
    m_state = ProjectState();
    // A calibration still waiting for picks belongs to the old project, so it ends here without
    // restoring its saved settings.
    m_calibrating = false;
    m_calibCount = 0;
    m_axisCalibrating = false;
    m_axisPicks.clear();
    // -1 for both stands for no earlier pick, so the first pick in the new project is not compared
    // with one from the old.
    m_lastPickX = -1.0;
    m_lastPickY = -1.0;
    m_state.settings = settings;
    m_state.picture = std::move(picture);
    m_state.pictureName = pictureName;
    m_state.packages = std::move(packages);
    // Needs both the settings and the packages in place: the real points are worked out from the
    // image points instead of being taken from the caller.
    ConvertAllPoints();
    SelectAtLastPoint(m_state.packages.empty() ? -1 : 0);
    // This sends a notice of its own, so it comes after the whole state is set and a listener
    // asking for data then sees the new project.
    ClearHistory();
    Notify(DocumentChange::Everything);
    return true;
}

// --- Helpers of the edits ---

PointSelection Document::CurrentSelection() const
{
    // The rows are copied, so the step keeps them when the package's selection changes or the
    // package goes.
    PointSelection selection;
    selection.package = m_state.selectedPackage;
    if (const DataPackage* package = Package(selection.package))
        selection.rows = package->selectedRows;
    return selection;
}

void Document::RestoreSelection(const PointSelection& selection)
{
    // A package that does not exist becomes -1, no selection. Rows are checked against the points
    // as they are now, which is why Undo and Redo call this after the step has done its work.
    m_state.selectedPackage = IsPackageIndex(selection.package, m_state.packages) ? selection.package : -1;
    if (DataPackage* package = m_state.selectedPackage >= 0 ? &m_state.packages[m_state.selectedPackage] : nullptr) {
        // As they were, in the order the grid reported them.
        package->selectedRows.clear();
        const int count = static_cast<int>(package->screenPoints.size());
        for (int row : selection.rows)
            if (row >= 0 && row < count)
                package->selectedRows.push_back(row);
    }
}

void Document::Push(std::unique_ptr<Step> step)
{
    // The caller has already made the change and set the new selection. A new edit ends the line
    // of undone steps, so those are dropped before anything else.
    step->after = CurrentSelection();
    ClearRedo();
    // The saved state lay among the steps just dropped. Saved at depth 5, undone to 3, then
    // edited: 5 is more than 3, so no undo or redo leads back to the file, and -1 matches no
    // depth.
    if (m_savedDepth > static_cast<long>(m_undo.size()))
        m_savedDepth = -1;
    // A merged step changes the state the save left only when the save came after its start.
    if (m_mergeOpen && !m_undo.empty() && m_savedDepth != static_cast<long>(m_undo.size())) {
        // Taken before the merge, which may change the step's size. The condition above keeps the
        // saved state reachable: saved with four steps, the next arrow-key move becomes a fifth
        // step instead of altering the fourth.
        const size_t held = m_undo.back()->Bytes();
        if (m_undo.back()->Merge(*step)) {
            m_heldBytes = m_heldBytes - held + m_undo.back()->Bytes();
            return;
        }
    }
    // Must come before the move below, which leaves step empty.
    m_heldBytes += step->Bytes();
    m_undo.push_back(std::move(step));
    // The step on top can now take in a matching successor, until a selection, a save, an undo or
    // the end of the run closes it.
    m_mergeOpen = true;
    // A step that exceeds the budget by itself is dropped again at once; the edit stands but
    // cannot be undone.
    KeepWithinBudget();
}

void Document::ClearRedo()
{
    // The sizes have to be subtracted while the steps still exist.
    for (const auto& step : m_redo) m_heldBytes -= step->Bytes();
    m_redo.clear();
}

void Document::DropOldest(size_t count)
{
    count = std::min(count, m_undo.size());
    if (count == 0)
        return;
    for (size_t i = 0; i < count; ++i) m_heldBytes -= m_undo[i]->Bytes();
    // Oldest steps are at the front. Below, the saved depth moves with them: 5 becomes 3 when two
    // steps go, while 1 becomes -1, as the state after one step can no longer be reached.
    m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<long>(count));
    // The depths count from the oldest step kept.
    m_savedDepth = m_savedDepth >= static_cast<long>(count) ? m_savedDepth - static_cast<long>(count) : -1;
    // Lets UndoNote explain an undo that has run out although edits were made.
    m_dropped = true;
}

void Document::DropFarthestRedo(size_t count)
{
    // The next step to redo is at the back, so the front holds those farthest from the current
    // state; dropping there leaves the nearer ones usable.
    count = std::min(count, m_redo.size());
    if (count == 0)
        return;
    for (size_t i = 0; i < count; ++i) m_heldBytes -= m_redo[i]->Bytes();
    m_redo.erase(m_redo.begin(), m_redo.begin() + static_cast<long>(count));
    // The two sizes together are the farthest depth still reachable. With two steps done and four
    // undone, dropping one leaves 5, so a save at depth 6 is out of reach.
    if (m_savedDepth > static_cast<long>(m_undo.size() + m_redo.size()))
        m_savedDepth = -1;
}

void Document::KeepWithinBudget()
{
    // Works out both counts first and drops afterwards. With a budget of 100, done steps of 40 and
    // 50 and an undone one of 30, the 40 goes and 80 remain. Undone steps are touched once
    // dropping all the done ones is not enough.
    size_t held = m_heldBytes, oldest = 0, farthest = 0;
    for (; held > m_historyBudget && oldest < m_undo.size(); ++oldest) held -= m_undo[oldest]->Bytes();
    for (; held > m_historyBudget && farthest < m_redo.size(); ++farthest) held -= m_redo[farthest]->Bytes();
    DropOldest(oldest);
    DropFarthestRedo(farthest);
}

void Document::Finish(std::unique_ptr<Step> step, DocumentChange change)
{
    // The step is in the history before the views are told, so a view that asks for the undo name
    // in its notice gets this step's.
    Push(std::move(step));
    change.what |= DocumentChange::History;
    // Steps that change the whole list name no package; the views then get the selected one.
    if (change.package < 0)
        change.package = m_state.selectedPackage;
    Notify(change);
}

void Document::RecalculateRealPoints(DataPackage& package) const
{
    // One calibration serves the whole package. The resize below brings the real points to the
    // number of image points, so this also works for packages that arrive without any.
    const Calibration calibration = m_state.settings.MakeCalibration();
    package.realPoints.resize(package.screenPoints.size());
    for (size_t j = 0; j < package.screenPoints.size(); ++j)
        package.realPoints[j] = calibration.ToReal(package.screenPoints[j].x, package.screenPoints[j].y);
}

void Document::RecalculateRealPoints()
{
    // Converts and tells the views without making a history step, since real points follow from
    // the image points and the calibration.
    ConvertAllPoints();
    if (!m_state.packages.empty())
        Notify(DocumentChange::Points, m_state.selectedPackage);
}

void Document::ConvertAllPoints()
{
    for (DataPackage& package : m_state.packages) RecalculateRealPoints(package);
}

DocumentChange Document::ChangeSettings(const CalibrationSettings& next)
{
    // A copy, because the settings are overwritten on the next line and the comparisons below need
    // both states.
    const CalibrationSettings old = m_state.settings;
    // Has to precede the conversion, which reads the calibration from m_state.
    m_state.settings = next;
    unsigned what = 0;
    // These fields go with the calibration; a difference in one of them makes every real point out
    // of date. The angle and the display settings are left out, so changing those converts
    // nothing.
    const bool calibration = old.calibScreen != next.calibScreen || old.calibReal != next.calibReal ||
                             old.xLog != next.xLog || old.yLog != next.yLog || old.xDate != next.xDate ||
                             old.yDate != next.yDate || old.axisKind != next.axisKind ||
                             old.axisPoints != next.axisPoints;
    if (calibration) {
        what |= DocumentChange::Calibration;
        if (!m_state.packages.empty()) {
            ConvertAllPoints();
            what |= DocumentChange::Points;
        }
    }
    // The picture is shown turned by the angle, so the views must fetch it again although the
    // loaded picture is the same.
    if (old.angle != next.angle)
        what |= DocumentChange::Picture | DocumentChange::ViewSettings;
    if (old.gridMode != next.gridMode || old.decimals != next.decimals || old.packageShown != next.packageShown ||
        old.axesGrid != next.axesGrid)
        what |= DocumentChange::ViewSettings;
    // The change is returned, not announced: the caller still has to record the step or restore
    // the selection, and one notice then covers it all.
    DocumentChange change;
    change.what = what;
    change.package = m_state.selectedPackage;
    return change;
}

void Document::SettingsStep(const CalibrationSettings& next, const wxString& name, int mergeKey)
{
    // The step copies the old settings, so it must be made before ChangeSettings overwrites them.
    std::unique_ptr<Step> step(new DocumentSteps::Settings(name, m_state.settings, next, mergeKey));
    step->before = CurrentSelection();
    const DocumentChange change = ChangeSettings(next);
    Finish(std::move(step), change);
}

// --- Edits ---

Document::PickResult Document::PickPoint(double x, double y)
{
    // Rounded before the comparison with the last pick, which is held in rounded form too;
    // otherwise a repeat at the same place could differ in its last digits.
    x = AsKept(x);
    y = AsKept(y);
    if (!IsPackageIndex(m_state.selectedPackage, m_state.packages))
        return PickResult::NoPackage;
    // A second release at the same place (a double click, or another package chosen in between)
    // would stack a duplicate point.
    if (x == m_lastPickX && y == m_lastPickY)
        return PickResult::Repeated;
    // Placed before the last pick is noted, so a refused pick can be tried again at the same place
    // and is not answered as a repeat.
    if (RefuseBeyondBounds(m_state.packages.size(), PointCount() + 1))
        return PickResult::Full;
    m_lastPickX = x;
    m_lastPickY = y;

    const int index = m_state.selectedPackage;
    // The new point goes behind the last selected one: rows 1 and 3 selected give row 4. With
    // nothing selected the result is 0, the front of the list.
    const int row = LastSelectedPoint() + 1;
    std::unique_ptr<Step> step(new DocumentSteps::InsertPoint(index, row, wxRealPoint(x, y)));
    step->before = CurrentSelection();
    DataPackage& package = m_state.packages[index];
    package.screenPoints.insert(package.screenPoints.begin() + row, wxRealPoint(x, y));
    package.realPoints.insert(package.realPoints.begin() + row, ScreenToReal(x, y));
    package.selectedRows.assign(1, row);
    // The point itself is the new selection, so a series of picks lines up one behind the other.
    // One row inserted and none removed lets a view add just that row.
    Finish(std::move(step), {DocumentChange::Points | DocumentChange::Selection, index, row, 0, 1});
    return PickResult::Added;
}

bool Document::DeleteSelectedPoints()
{
    const int index = m_state.selectedPackage;
    if (!IsPackageIndex(index, m_state.packages))
        return false;
    DataPackage& package = m_state.packages[index];
    const int count = static_cast<int>(package.screenPoints.size());

    // After deleting one point its successor is selected; after several, the last point.
    int next = LastSelectedPoint();
    if (package.selectedRows.size() > 1)
        next = count;
    // An entry that names no point (-1 after reading a package without points) deletes nothing.
    std::vector<int> rows = ValidRows(package.selectedRows, count);
    // A selection without a valid row is cleared and the views are told, but no history step is
    // made, as no point changed.
    if (rows.empty()) {
        package.selectedRows.clear();
        Notify(DocumentChange::Selection, index);
        return false;
    }
    // Copied out now, because the Redo below removes them from the package.
    std::vector<wxRealPoint> points;
    points.reserve(rows.size());
    for (int row : rows) points.push_back(package.screenPoints[row]);

    std::unique_ptr<DocumentSteps::DeletePoints> step(new DocumentSteps::DeletePoints(index, rows, std::move(points)));
    step->before = CurrentSelection();
    DocumentChange change = step->Redo(*this);
    const int left = static_cast<int>(package.screenPoints.size());
    // Deleting row 2 of five leaves four, and row 2, the former row 3, is selected. Deleting row 4
    // gives next 4, which is not below 4, so row 3 is taken. After several, next is the old count
    // and the last remaining point is taken. With no point left the result is -1 and nothing is
    // selected.
    const int select = next < left ? next : left - 1;
    package.selectedRows.clear();
    if (select >= 0)
        package.selectedRows.push_back(select);
    change.what |= DocumentChange::Selection;
    Finish(std::move(step), change);
    return true;
}

bool Document::MoveSelectedPoints(double dx, double dy)
{
    const int index = m_state.selectedPackage;
    if (!IsPackageIndex(index, m_state.packages))
        return false;
    DataPackage& package = m_state.packages[index];
    // Sorted and distinct rows make repeated moves of one selection comparable, whatever order the
    // rows were selected in; Merge needs the two lists to be equal.
    std::vector<int> rows = ValidRows(package.selectedRows, static_cast<int>(package.screenPoints.size()));
    if (rows.empty())
        return false;
    std::vector<wxRealPoint> from, to;
    for (int row : rows) {
        const wxRealPoint p = package.screenPoints[row];
        from.push_back(p);
        // Rounded at each move, so the position held is the one a saved file would give back.
        to.push_back(wxRealPoint(AsKept(p.x + dx), AsKept(p.y + dy)));
    }
    std::unique_ptr<DocumentSteps::MovePoints> step(
        new DocumentSteps::MovePoints(index, std::move(rows), std::move(from), std::move(to), kMoveByKeys));
    // The selection is unchanged by a move, so before and the later after are the same.
    step->before = CurrentSelection();
    const DocumentChange change = step->Redo(*this);
    Finish(std::move(step), change);
    return true;
}

bool Document::DragPoint(int row, double x, double y)
{
    const int index = m_state.selectedPackage;
    if (!IsPackageIndex(index, m_state.packages))
        return false;
    DataPackage& package = m_state.packages[index];
    if (row < 0 || row >= static_cast<int>(package.screenPoints.size()))
        return false;
    const wxRealPoint to(AsKept(x), AsKept(y));
    // A drag that ends where it began succeeds without adding an empty step to the history.
    if (to == package.screenPoints[row])
        return true;
    // The row dragged need not be selected. Its own kind keeps a drag from being merged with
    // arrow-key moves of the same point.
    std::unique_ptr<DocumentSteps::MovePoints> step(
        new DocumentSteps::MovePoints(index, std::vector<int>{row}, {package.screenPoints[row]}, {to}, kMoveByDrag));
    step->before = CurrentSelection();
    const DocumentChange change = step->Redo(*this);
    Finish(std::move(step), change);
    return true;
}

void Document::EndEditRun()
{
    // The next edit starts a step of its own, even if it continues the last one.
    m_mergeOpen = false;
}

int Document::PointAt(double x, double y, double radius) const
{
    const DataPackage* package = Package(m_state.selectedPackage);
    if (!package)
        return -1;
    int best = -1;
    // The best distance starts at the radius, so one comparison tests both reach and nearness. A
    // point at offset (3, 4) is 5 away and still counts for a radius of 5; of two equally near
    // points the later one in the list wins.
    double bestDistance = radius;
    for (size_t i = 0; i < package->screenPoints.size(); ++i) {
        const double d = std::hypot(package->screenPoints[i].x - x, package->screenPoints[i].y - y);
        if (d <= bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool Document::AddPackage(const wxString& name)
{
    if (RefuseBeyondBounds(m_state.packages.size() + 1, PointCount()))
        return false;
    DataPackage package;
    // One line of the data file, of a length a file may hold.
    package.name = CleanPackageName(name);
    package.groupColour = RandomColour();
    package.markerColour = RandomColour();
    const int index = static_cast<int>(m_state.packages.size());
    // The step gets a copy of the still empty package, since the original is moved into the list
    // below. An undo replaces that copy with the package as it is by then.
    std::unique_ptr<Step> step(new DocumentSteps::PackageInOut("Add Package", index, package, true));
    step->before = CurrentSelection();
    m_state.packages.push_back(std::move(package));
    m_state.selectedPackage = index;
    Finish(std::move(step), {DocumentChange::PackageList | DocumentChange::Selection, index});
    return true;
}

void Document::DeletePackage(int index)
{
    if (!IsPackageIndex(index, m_state.packages))
        return;
    // Starts with an empty package: the Redo below moves the real one into the step, so its points
    // are not copied.
    std::unique_ptr<Step> step(new DocumentSteps::PackageInOut("Delete Package", index, DataPackage(), false));
    step->before = CurrentSelection();
    DocumentChange change = step->Redo(*this);
    // No package is selected afterwards, whichever was deleted. The earlier selection is kept in
    // the step, and an undo brings it back.
    m_state.selectedPackage = -1;
    change.what |= DocumentChange::Selection;
    Finish(std::move(step), change);
}

// The four setters of a package's look share this; the member pointer names the one field to
// change.
template <typename T> void Document::SetLook(int index, T DataPackage::*field, const T& value, const wxString& name)
{
    if (!IsPackageIndex(index, m_state.packages))
        return;
    DataPackage& package = m_state.packages[index];
    // Setting the value already held makes neither a step nor a notice.
    if (package.*field == value)
        return;
    // Must be read before the field is changed; the look after the change is read from the package
    // again.
    const DocumentSteps::PackageLook::Look old = DocumentSteps::PackageLook::Of(package);
    package.*field = value;
    std::unique_ptr<Step> step(
        new DocumentSteps::PackageLook(name, index, old, DocumentSteps::PackageLook::Of(package)));
    step->before = CurrentSelection();
    Finish(std::move(step), {DocumentChange::PackageSettings, index});
}

void Document::SetDataType(int index, DataType type)
{
    SetLook(index, &DataPackage::dataType, type, "Data Type");
}

void Document::SetPolygonType(int index, PolygonType type)
{
    SetLook(index, &DataPackage::polygonType, type, "Polygon Type");
}

void Document::SetGroupColour(int index, const wxColour& colour)
{
    SetLook(index, &DataPackage::groupColour, colour, "Group Colour");
}

void Document::SetMarkerColour(int index, const wxColour& colour)
{
    SetLook(index, &DataPackage::markerColour, colour, "Marker Colour");
}

// The setters that change one settings field without a calibration check share this. An equal
// value ends it without a step; otherwise the field is changed in a copy, which goes through
// SettingsStep as a whole.
template <typename T>
void Document::SetSetting(T CalibrationSettings::*field, const T& value, const wxString& name, int mergeKey)
{
    if (m_state.settings.*field == value)
        return;
    CalibrationSettings next = m_state.settings;
    next.*field = value;
    SettingsStep(next, name, mergeKey);
}

void Document::SetAngle(double degrees)
{
    SetSetting(&CalibrationSettings::angle, degrees, "Bitmap Angle", kMergeAngle);
}

void Document::SetDecimals(int decimals)
{
    SetSetting(&CalibrationSettings::decimals, decimals, "Decimal", kMergeDecimals);
}

void Document::SetGridMode(GridMode mode)
{
    SetSetting(&CalibrationSettings::gridMode, mode, "Show Grid", kNoMerge);
}

void Document::SetPackageShown(PackageShown mode)
{
    SetSetting(&CalibrationSettings::packageShown, mode, "Package Shown", kNoMerge);
}

CalibrationFault Document::SetAxisScale(bool xAxis, AxisScale scale)
{
    // Both flags are set from the one scale, so an axis is not logarithmic and a date at once:
    // Logarithmic gives true and false, DateTime false and true, Linear false for both.
    CalibrationSettings next = m_state.settings;
    (xAxis ? next.xLog : next.yLog) = scale == AxisScale::Logarithmic;
    (xAxis ? next.xDate : next.yDate) = scale == AxisScale::DateTime;
    if (next == m_state.settings)
        return CalibrationFault::None;
    const CalibrationFault fault = CheckCalibration(next, m_state.picture);
    // A fault the current settings already have does not block the change; otherwise no scale
    // could be chosen while that fault lasts. A fault that is new, or a different one, is refused.
    if (fault != CalibrationFault::None && fault != CheckCalibration(m_state.settings, m_state.picture)) {
        // The controls show the scale that stays.
        Notify(DocumentChange::Calibration);
        return fault;
    }
    SettingsStep(next, xAxis ? "X-Axes Scale" : "Y-Axes Scale", kNoMerge);
    return CalibrationFault::None;
}

CalibrationFault Document::SetXAxisLog(bool logarithmic)
{
    // Switching the logarithm off says nothing against dates: a date axis stays one instead of
    // becoming linear.
    if (!logarithmic && m_state.settings.xDate)
        return CalibrationFault::None;
    return SetAxisScale(true, logarithmic ? AxisScale::Logarithmic : AxisScale::Linear);
}

CalibrationFault Document::SetYAxisLog(bool logarithmic)
{
    if (!logarithmic && m_state.settings.yDate)
        return CalibrationFault::None;
    return SetAxisScale(false, logarithmic ? AxisScale::Logarithmic : AxisScale::Linear);
}

CalibrationFault Document::SetXAxisScale(AxisScale scale)
{
    return SetAxisScale(true, scale);
}

CalibrationFault Document::SetYAxisScale(AxisScale scale)
{
    return SetAxisScale(false, scale);
}

CalibrationFault Document::SetCalibrationReal(int row, int column, double value)
{
    // Column 0 is the x value and column 1 the y value.
    if (row < 0 || row >= static_cast<int>(m_state.settings.calibReal.size()) || column < 0 || column > 1) {
        // Nothing is held there: the grid shows again what is.
        Notify(DocumentChange::Calibration);
        return CalibrationFault::None;
    }
    // The other coordinate is carried over, so that the whole point can go through the one check
    // in SetCalibrationRealPoint.
    wxRealPoint point = m_state.settings.calibReal[row];
    (column == 0 ? point.x : point.y) = value;
    return SetCalibrationRealPoint(row, point.x, point.y);
}

CalibrationFault Document::SetCalibrationRealPoint(int row, double realX, double realY)
{
    // A row without a point is ignored without a notice; SetCalibrationReal has sent one before it
    // gets this far.
    if (row < 0 || row >= static_cast<int>(m_state.settings.calibReal.size()))
        return CalibrationFault::None;
    CalibrationSettings next = m_state.settings;
    next.calibReal[row] = wxRealPoint(realX, realY);
    if (next == m_state.settings) {
        // The grid shows the value again as it is held.
        Notify(DocumentChange::Calibration);
        return CalibrationFault::None;
    }
    // Stricter than the choice of a scale: a fault refuses the value even if the settings had it
    // before. The notice makes the views show the old value again.
    const CalibrationFault fault = CheckCalibration(next, m_state.picture);
    if (fault != CalibrationFault::None) {
        Notify(DocumentChange::Calibration);
        return fault;
    }
    SettingsStep(next, "Calibration Value", kNoMerge);
    return CalibrationFault::None;
}

CalibrationFault Document::SetAxisValue(int index, double value)
{
    // These values exist only in an axis calibration, so with a two-point one the call just makes
    // the views show what is held.
    if (!m_state.settings.axisKind || index < 0 || index > 3) {
        Notify(DocumentChange::Calibration);
        return CalibrationFault::None;
    }
    CalibrationSettings next = m_state.settings;
    AxisPoints& p = next.axisPoints;
    // Index 0 and 1 are the two x values, 2 and 3 the two y values. The pointers lead into the
    // copy next, so a refused value does not reach the document.
    double* values[] = {&p.valueX1, &p.valueX2, &p.valueY1, &p.valueY2};
    *values[index] = value;
    const CalibrationFault fault = CheckCalibration(next, m_state.picture);
    // One branch for a refusal and for an unchanged value; in the latter case fault is None, and
    // that is what the caller gets.
    if (fault != CalibrationFault::None || next == m_state.settings) {
        Notify(DocumentChange::Calibration);
        return fault;
    }
    SettingsStep(next, "Calibration Value", kNoMerge);
    return CalibrationFault::None;
}

void Document::SetAxesGrid(bool shown)
{
    SetSetting(&CalibrationSettings::axesGrid, shown, "Axes Grid", kNoMerge);
}

void Document::SetPicture(wxImage picture, const wxString& name)
{
    // Packed first, because the next line replaces the picture.
    PackedPicture old(m_state.picture);
    m_state.picture = std::move(picture);
    if (!old.IsComplete()) {
        // Memory ran out for the history's copy: the steps before cannot be reached any more.
        ClearRedo();
        // The new picture stays in place although the import cannot be undone.
        DropOldest(m_undo.size());
        // Needed after the dropping: a save at the last step would have become depth 0, equal to
        // the empty history, and the project would pass for unmodified despite its new picture.
        m_savedDepth = -1;
        m_mergeOpen = false;
        m_state.pictureName = name;
        Notify(DocumentChange::Picture | DocumentChange::History);
        return;
    }
    // Takes the old picture's name, so it has to be made before the name is replaced.
    std::unique_ptr<Step> step(new DocumentSteps::Picture(std::move(old), m_state.pictureName));
    step->before = CurrentSelection();
    m_state.pictureName = name;
    Finish(std::move(step), {DocumentChange::Picture});
}

bool Document::ReplacePackages(std::vector<DataPackage> packages)
{
    if (RefuseBeyondBounds(packages.size(), CountPoints(packages)))
        return false;
    std::unique_ptr<Step> step(new DocumentSteps::Packages(std::move(packages)));
    // Taken while the old packages are still in place, with the rows selected in them.
    step->before = CurrentSelection();
    // Swaps the new packages in and converts their points, leaving the old ones in the step. The
    // selection can be set only after that.
    DocumentChange change = step->Redo(*this);
    SelectAtLastPoint(m_state.packages.empty() ? -1 : 0);
    change.what |= DocumentChange::Selection;
    Finish(std::move(step), change);
    return true;
}

void Document::ApplySettings(const CalibrationSettings& settings)
{
    // Reading a file that matches the settings in force leaves no step in the history.
    if (settings != m_state.settings)
        SettingsStep(settings, "Read Calibration File", kNoMerge);
}

// --- Calibration ---

void Document::BeginCalibration()
{
    // Starting again during a calibration keeps the first copy: by then the settings have lost
    // their points and would be no state to go back to.
    if (!m_calibrating)
        m_beforeCalibration = m_state.settings;
    m_calibrating = true;
    m_calibCount = 0;
    m_axisCalibrating = false;
    m_axisPicks.clear();
    // The picks go straight into the settings, so these are incomplete until the second valid
    // pick. Until then Undo puts m_beforeCalibration back.
    m_state.settings.calibScreen.clear();
    m_state.settings.calibReal.clear();
    m_state.settings.axisKind = false;
    m_mergeOpen = false;
    // The views go on showing the old points until the first pick.
    Notify(DocumentChange::History);
}

Document::CalibrationPickResult Document::CalibrationPick(double x, double y)
{
    if (!m_calibrating)
        return CalibrationPickResult::NotCalibrating;
    x = AsKept(x);
    y = AsKept(y);
    // Until the user types the real values, each point stands for its own image position.
    std::vector<wxRealPoint>& screen = m_state.settings.calibScreen;
    std::vector<wxRealPoint>& real = m_state.settings.calibReal;
    // With real equal to image position, picks at (100, 50) and (300, 250) make a conversion that
    // gives back the image coordinates.
    screen.push_back(wxRealPoint(x, y));
    real.push_back(wxRealPoint(x, y));
    ++m_calibCount;
    Notify(DocumentChange::Calibration);
    if (m_calibCount != 2)
        return CalibrationPickResult::NeedMore;

    // Each axis needs two different image values, or its conversion would be flat.
    if (screen[0].x == screen[1].x || screen[0].y == screen[1].y) {
        // Only the second pick is taken back. After (10, 20), a pick at (10, 50) shares x = 10 and
        // is dropped; the first stays and the next pick is tried as the second.
        m_calibCount = 1;
        screen.pop_back();
        real.pop_back();
        Notify(DocumentChange::Calibration);
        return CalibrationPickResult::SameXOrY;
    }

    // Ended before the views are told, so they find a finished calibration and the history usable
    // again.
    m_calibrating = false;
    // The settings were changed pick by pick, so the step is made from the copy taken at the start
    // and the state now. ChangeSettings would find no difference here, hence the conversion by
    // hand below.
    std::unique_ptr<Step> step(
        new DocumentSteps::Settings("Calibration", m_beforeCalibration, m_state.settings, kNoMerge));
    step->before = CurrentSelection();
    unsigned what = DocumentChange::Calibration;
    if (!m_state.packages.empty()) {
        ConvertAllPoints();
        what |= DocumentChange::Points;
    }
    m_mergeOpen = false;
    Finish(std::move(step), {what, m_state.selectedPackage});
    return CalibrationPickResult::Valid;
}

// --- Axis calibration ---

void Document::BeginAxisCalibration(bool threePoints)
{
    // A two-point calibration waiting for its picks is given up first.
    if (m_calibrating) {
        // The settings had been emptied of their points for the picks, so the copy has to go back
        // before the axis calibration builds on them.
        m_calibrating = false;
        m_calibCount = 0;
        m_state.settings = m_beforeCalibration;
    }
    // Unlike the two-point kind, these picks are collected in m_axisPicks, and the settings stay
    // as they are until the values are accepted. Giving up therefore has nothing to restore.
    m_axisCalibrating = true;
    m_axisThree = threePoints;
    m_axisPicks.clear();
    m_mergeOpen = false;
    Notify(DocumentChange::Calibration | DocumentChange::History);
}

Document::AxisPickResult Document::AxisCalibrationPick(double x, double y)
{
    if (!m_axisCalibrating)
        return AxisPickResult::NotCalibrating;
    // Further picks are not taken once the set is complete; the answer repeats that the values are
    // due.
    if (static_cast<int>(m_axisPicks.size()) >= AxisPicksNeeded())
        return AxisPickResult::AllPicked;
    const wxRealPoint point(AsKept(x), AsKept(y));
    // Compared with the pick just before it alone, which catches a double click; the same place
    // may be picked again later for the other axis.
    if (!m_axisPicks.empty() && m_axisPicks.back() == point)
        return AxisPickResult::SamePlace;
    m_axisPicks.push_back(point);
    Notify(DocumentChange::Calibration);
    return static_cast<int>(m_axisPicks.size()) == AxisPicksNeeded() ? AxisPickResult::AllPicked
                                                                     : AxisPickResult::NeedMore;
}

CalibrationFault Document::FinishAxisCalibration(double x1, double x2, double y1, double y2)
{
    // The same answer is given when no axis calibration is running.
    if (!m_axisCalibrating || static_cast<int>(m_axisPicks.size()) != AxisPicksNeeded())
        return CalibrationFault::TooFewPoints;
    CalibrationSettings next = m_state.settings;
    AxisPoints& p = next.axisPoints;
    p.threePoints = m_axisThree;
    p.x1 = m_axisPicks[0];
    p.x2 = m_axisPicks[1];
    // With three points the first pick serves both axes: picks A, B, C give x from A to B and y
    // from A to C. With four, A and B belong to x, C and D to y.
    p.y1 = m_axisThree ? m_axisPicks[0] : m_axisPicks[2];
    p.y2 = m_axisPicks.back();
    p.valueX1 = x1;
    p.valueX2 = x2;
    p.valueY1 = y1;
    p.valueY2 = y2;
    next.axisKind = true;
    // On a fault the picks and the mode stay, so the call can be repeated with other values
    // without picking again.
    const CalibrationFault fault = CheckCalibration(next, m_state.picture);
    if (fault != CalibrationFault::None)
        return fault;
    // The two points of the calibration file are made when it is written.
    next.calibScreen.clear();
    next.calibReal.clear();
    // Cleared before Finish sends its notice, so the views no longer find a calibration in
    // progress.
    m_axisCalibrating = false;
    m_axisPicks.clear();
    std::unique_ptr<Step> step(new DocumentSteps::Settings("Axis Calibration", m_state.settings, next, kNoMerge));
    step->before = CurrentSelection();
    m_mergeOpen = false;
    const DocumentChange change = ChangeSettings(next);
    Finish(std::move(step), change);
    return CalibrationFault::None;
}

void Document::CancelAxisCalibration()
{
    // Without this check a call at another time would send notices for nothing.
    if (!m_axisCalibrating)
        return;
    m_axisCalibrating = false;
    m_axisPicks.clear();
    Notify(DocumentChange::Calibration | DocumentChange::History);
}

// --- Selection ---

void Document::SelectAtLastPoint(int index)
{
    // An index that names no package, such as -1, leaves nothing selected. An empty package is
    // selected without a row. No notice is sent; that is up to the caller.
    m_state.selectedPackage = index;
    if (DataPackage* package = IsPackageIndex(index, m_state.packages) ? &m_state.packages[index] : nullptr) {
        package->selectedRows.clear();
        if (!package->screenPoints.empty())
            package->selectedRows.push_back(static_cast<int>(package->screenPoints.size()) - 1);
    }
}

void Document::SelectPackage(int index)
{
    SelectAtLastPoint(index);
    // Closes the run, so a move made after going to another package and back is a step of its own.
    m_mergeOpen = false;
    Notify(DocumentChange::Selection, index);
}

void Document::SetSelectedPoints(int index, const std::vector<int>& rows)
{
    if (!IsPackageIndex(index, m_state.packages))
        return;
    // The selected package stays as it is, even if index names another. Order and duplicates are
    // kept as given; the edits sort and thin them out when they need to.
    DataPackage& package = m_state.packages[index];
    const int count = static_cast<int>(package.screenPoints.size());
    package.selectedRows.clear();
    for (int row : rows)
        if (row >= 0 && row < count)
            package.selectedRows.push_back(row);
    m_mergeOpen = false;
    Notify(DocumentChange::Selection, index);
}

// --- History ---

bool Document::CanUndo() const
{
    // A calibration in progress counts as something to undo, even with an empty history: undoing
    // gives it up.
    return m_calibrating || m_axisCalibrating || !m_undo.empty();
}

bool Document::CanRedo() const
{
    // Redoing is barred during a calibration, as a step would change the settings under the picks.
    return !m_calibrating && !m_axisCalibrating && !m_redo.empty();
}

wxString Document::UndoName() const
{
    // The order matches Undo's effect: what is named is the pending calibration, not the step
    // below it, which stays untouched.
    if (m_calibrating)
        return "New Calibration";
    if (m_axisCalibrating)
        return "Axis Calibration";
    return m_undo.empty() ? wxString() : m_undo.back()->Name();
}

wxString Document::UndoNote() const
{
    // The note appears once nothing is left to undo, and then only if steps were dropped since the
    // history was last cleared.
    return !CanUndo() && m_dropped ? wxString("older steps were dropped to save memory") : wxString();
}

wxString Document::RedoName() const
{
    return CanRedo() ? m_redo.back()->Name() : wxString();
}

void Document::Undo()
{
    m_mergeOpen = false;
    // Forgetting the last pick lets a point that was just undone be picked again at the same
    // place.
    m_lastPickX = m_lastPickY = -1.0;
    if (m_axisCalibrating) {
        CancelAxisCalibration();
        return;
    }
    if (m_calibrating) {
        m_calibrating = false;
        m_calibCount = 0;
        // The picks made so far were written into the settings; this takes them back. No step was
        // recorded for them, so the history stays as it is.
        m_state.settings = m_beforeCalibration;
        Notify(DocumentChange::Calibration | DocumentChange::History);
        return;
    }
    if (m_undo.empty())
        return;
    std::unique_ptr<Step> step = std::move(m_undo.back());
    m_undo.pop_back();
    // Subtracted before the step runs, because a swap changes what it holds: the same step may
    // come back with a larger picture or more points.
    m_heldBytes -= step->Bytes();
    DocumentChange change = step->Undo(*this);
    if (step->Failed()) {
        // Memory ran out: nothing changed, and neither this step nor the ones before can be taken
        // back any more.
        m_heldBytes += step->Bytes();
        m_undo.push_back(std::move(step));
        // The step was put back first, so that this drops it along with the older ones and the
        // byte total comes out right.
        DropOldest(m_undo.size());
        Notify(DocumentChange::History);
        return;
    }
    // Comes after the step's own work, since the rows are checked against the points that are
    // there now.
    RestoreSelection(step->before);
    m_heldBytes += step->Bytes();
    m_redo.push_back(std::move(step));
    // The step may be larger than before the swap, so an undo too can exceed the budget.
    KeepWithinBudget();
    Tell(change);
}

void Document::Redo()
{
    if (!CanRedo())
        return;
    m_mergeOpen = false;
    m_lastPickX = m_lastPickY = -1.0;
    // The back of m_redo is the step undone last, the one that directly follows the current state.
    std::unique_ptr<Step> step = std::move(m_redo.back());
    m_redo.pop_back();
    m_heldBytes -= step->Bytes();
    DocumentChange change = step->Redo(*this);
    if (step->Failed()) {
        // As in Undo: this step and the ones after it cannot be done again.
        m_heldBytes += step->Bytes();
        m_redo.push_back(std::move(step));
        // The steps behind the failed one build on it, so none of them can be reached.
        DropFarthestRedo(m_redo.size());
        Notify(DocumentChange::History);
        return;
    }
    RestoreSelection(step->after);
    m_heldBytes += step->Bytes();
    m_undo.push_back(std::move(step));
    KeepWithinBudget();
    Tell(change);
}

void Document::Tell(DocumentChange change)
{
    // Undo and Redo restore a selection and move a step, so both parts are reported along with
    // what the step changed.
    change.what |= DocumentChange::Selection | DocumentChange::History;
    if (change.package < 0)
        change.package = m_state.selectedPackage;
    Notify(change);
}

void Document::ClearHistory()
{
    m_undo.clear();
    m_redo.clear();
    m_heldBytes = 0;
    m_dropped = false;
    // The state at this point counts as saved: depth 0 equals the size of the empty history, so a
    // project just loaded is unmodified.
    m_savedDepth = 0;
    m_mergeOpen = false;
    Notify(DocumentChange::History);
}

bool Document::IsModified() const
{
    // Saved at depth 3, an edit makes it 4 and modified, and undoing it makes it unmodified again.
    // A two-point calibration counts because its picks are already in the settings; pending axis
    // picks are not, so they do not.
    return m_calibrating || m_savedDepth != static_cast<long>(m_undo.size());
}

void Document::MarkSaved()
{
    m_savedDepth = static_cast<long>(m_undo.size());
    // An edit after the save becomes a step of its own, so undoing it leads back to the saved
    // state.
    m_mergeOpen = false;
}

size_t Document::HistoryBytes() const
{
    // Counted afresh from the steps, with the memory of the two lists themselves, which the
    // running total used for the budget leaves out.
    size_t bytes = (m_undo.capacity() + m_redo.capacity()) * sizeof(std::unique_ptr<Step>);
    for (const auto& step : m_undo) bytes += step->Bytes();
    for (const auto& step : m_redo) bytes += step->Bytes();
    return bytes;
}

// --- Points found by extraction ---

namespace {

bool RunsInXOrder(const std::vector<wxRealPoint>& points)
{
    // Equal x values are in order. A list of none or one point passes.
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].x < points[i - 1].x)
            return false;
    return true;
}

} // namespace

bool Document::AddFoundPoints(int index, const std::vector<wxRealPoint>& found, const extract::Region* replaceIn,
                              wxString* refusal)
{
    if (!IsPackageIndex(index, m_state.packages))
        return false;
    // A reference into the package, not a copy: it may be read up to the Redo below, which swaps
    // the list it refers to.
    const std::vector<wxRealPoint>& old = m_state.packages[index].screenPoints;
    std::vector<wxRealPoint> kept;
    kept.reserve(old.size());
    // Without a region all old points are kept; with one, those inside it make room for the found
    // points.
    for (const wxRealPoint& point : old)
        if (!replaceIn || !extract::InRegion(*replaceIn, point))
            kept.push_back(point);
    if (found.empty() && kept.size() == old.size())
        return false;
    // Checked before anything is made of the found points: a million found points a dozen times
    // over once made a project whose file would not read back.
    const wxString beyond =
        BoundsRefusal(m_state.packages.size(), PointCount() - old.size() + kept.size() + found.size());
    // The count takes off the package's old points and adds what it will hold: 100 in all, 40 of
    // them old, 30 kept and 25 found make 115. A caller that passes refusal gets the text and
    // nothing is logged.
    if (!beyond.empty()) {
        if (refusal)
            *refusal = beyond;
        else
            wxLogError("%s", beyond);
        return false;
    }

    // Positions are kept at the decimals the files keep, as picks are.
    std::vector<wxRealPoint> added;
    added.reserve(found.size());
    for (const wxRealPoint& point : found) added.push_back(wxRealPoint(AsKept(point.x), AsKept(point.y)));

    // The found points run in their own order (a line's along its path); they go in as one run,
    // before the first kept point right of where they start, when the kept points run by X.
    std::vector<wxRealPoint> next;
    next.reserve(kept.size() + added.size());
    // The end is the place when the kept points do not run by x, as no spot among them would then
    // fit better.
    size_t at = kept.size();
    if (!added.empty() && RunsInXOrder(kept)) {
        const double start = added.front().x;
        // Kept points at x 1, 3, 3 and 7 with a start of 3 give place 3, behind both equal ones.
        // Only the start is compared; the run is not split, even if it reaches past the next kept
        // point.
        at = std::upper_bound(kept.begin(), kept.end(), start, [](double x, const wxRealPoint& p) { return x < p.x; }) -
             kept.begin();
    }
    next.insert(next.end(), kept.begin(), kept.begin() + at);
    next.insert(next.end(), added.begin(), added.end());
    next.insert(next.end(), kept.begin() + at, kept.end());
    // Finding the very points that were replaced leaves the package as it was, without a step.
    if (next == old)
        return false;

    std::unique_ptr<Step> step(new DocumentSteps::PackagePoints("Extract Points", index, std::move(next)));
    step->before = CurrentSelection();
    DocumentChange change = step->Redo(*this);
    // The package becomes the selected one, as it need not have been; the step's before brings the
    // earlier one back on undo.
    m_state.selectedPackage = index;
    DataPackage& package = m_state.packages[index];
    // As after a pick, the last point added is the selection: the next pick goes after it.
    package.selectedRows.clear();
    // Four points added at place 3 fill rows 3 to 6, and row 6 is selected. When points were only
    // removed, no row is.
    if (!added.empty())
        package.selectedRows.push_back(static_cast<int>(at + added.size() - 1));
    change.what |= DocumentChange::Selection;
    Finish(std::move(step), change);
    return true;
}

bool Document::OrderAlongPath(int index, const extract::OrderProgress& progress)
{
    if (!IsPackageIndex(index, m_state.packages))
        return false;
    const std::vector<wxRealPoint>& old = m_state.packages[index].screenPoints;
    const std::vector<int> order = extract::OrderAlongPath(old, progress);
    // An order of another length does not cover the points, and applying it would lose or repeat
    // some, so nothing is changed.
    if (order.size() != old.size())
        return false;
    std::vector<wxRealPoint> next;
    next.reserve(old.size());
    // order holds, for each new place, the old row that goes there: {2, 0, 1} turns A, B, C into
    // C, A, B.
    for (int row : order) next.push_back(old[row]);
    if (next == old)
        return false;
    std::unique_ptr<Step> step(new DocumentSteps::PackagePoints("Order Along Path", index, std::move(next)));
    step->before = CurrentSelection();
    DocumentChange change = step->Redo(*this);
    // The selected rows would now name other points, so the selection is emptied; an undo restores
    // it with the old order.
    m_state.packages[index].selectedRows.clear();
    change.what |= DocumentChange::Selection;
    Finish(std::move(step), change);
    return true;
}
