// What the Extract Automatically panel works with, without a window: the colour looked for, the
// distance, the region, what to find and how to sample it, and the points found, for the selected
// package of a document. The panel's controls each call one operation here; the canvas reads it to
// draw the preview (the matching pixels tinted, the region, the found points). It hears the
// document: a new picture, a turn of it, or a change of the package list forgets what was found,
// so that nothing found on one picture or for one package goes into another.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

#include "core/extract/extract.h"
#include "core/extract/reduced.h"
#include "document/document.h"

class ExtractionListener
{
public:
    virtual ~ExtractionListener() = default;
    // Anything the preview or the panel shows changed.
    virtual void OnExtractionChanged() = 0;
    // The distance changed, and with it which pixels match (and what was found is forgotten);
    // the colour and the region are as they were.
    virtual void OnExtractionDistanceChanged() { OnExtractionChanged(); }
};

class TurnedPicture;

class ExtractionSession : public DocumentListener
{
public:
    // turned is the document's picture as shown, which the search reads; it outlives the session.
    ExtractionSession(Document& doc, const TurnedPicture& turned);
    ~ExtractionSession() override;
    ExtractionSession(const ExtractionSession&) = delete;
    ExtractionSession& operator=(const ExtractionSession&) = delete;

    void AddListener(ExtractionListener* listener);
    void RemoveListener(ExtractionListener* listener);

    // --- Colour ---
    enum class Source : int { None = 0, Picked = 1, PackageColour = 2, Dark = 3 };
    // The colour of the shown picture's pixel at image position (x, y): the colour looked for,
    // and the seed (the line through it, the marker there gives the size range). False, with
    // nothing changed, off the picture.
    bool PickColour(double x, double y);
    // The selected package's line colour. False without a selected package.
    bool UsePackageColour();
    void UseDarkPixels();
    Source ColourSource() const { return m_source; }
    // The colour looked for (black for dark pixels); not ok before one is chosen.
    wxColour Colour() const;
    // The Delta E within which a pixel matches (1 to 100).
    void SetDistance(double distance);
    double Distance() const { return m_request.distance; }

    // --- Region ---
    // Polygons (image positions; a box as its four corners) to look in, and to leave out. With
    // none to look in, the calibrated plot area is the region, or the whole picture without one.
    void AddInclude(const extract::Polygon& polygon);
    void AddExclude(const extract::Polygon& polygon);
    void ClearRegion();
    // The polygons drawn (not the plot area).
    const extract::Region& DrawnRegion() const { return m_drawn; }
    // The region a Find looks in, the plot area standing in for no drawn polygon.
    extract::Region EffectiveRegion() const;

    // --- What to find ---
    void SetKind(extract::Request::Kind kind);
    extract::Request::Kind Kind() const { return m_request.kind; }
    void SetSampling(const extract::Sampling& sampling);
    const extract::Sampling& Sampling() const { return m_request.sampling; }
    // Sampling at the real X values of package index (AtValues); false when it names none or it
    // has no points.
    bool SampleAtPackage(int index);
    // The package At X of package starts with: the first one other than the selected that has
    // points; -1 when there is none.
    int DefaultSamplingPackage() const;
    void SetMarkerSizes(const extract::MarkerSizes& sizes);
    const extract::MarkerSizes& MarkerSizes() const { return m_request.sizes; }
    // Add to Package replaces the package's points inside the region (true) or adds to them.
    void SetReplace(bool replace) { m_replace = replace; }
    bool Replace() const { return m_replace; }

    // --- Actions ---
    // Looks for the line or the markers and keeps them as the preview; the package is unchanged.
    const extract::Outcome& Find();
    // Hands a task to the thread the session lives on (a window's event loop); called from any
    // thread.
    using Post = std::function<void(std::function<void()>)>;
    // The same search on a thread of its own, returning at once: its outcome comes back through
    // post, and the listeners hear of it as of Find's. A search started while one runs replaces
    // it: the running one is cancelled, and of those started before it ends only the newest runs.
    // Any change that forgets what was found cancels it too.
    void StartFind(const Post& post);
    // Whether a search started is still to come back.
    bool Finding() const { return m_finding; }
    // The searches that ran to their end, not cancelled, either way.
    int FindsCompleted() const { return m_findsCompleted.load(); }
    // For tests: runs on the search's thread before each search.
    void SetFindHook(std::function<void()> hook);
    // The points the last Find found (image positions), until the next change forgets them.
    const std::vector<wxRealPoint>& FoundPoints() const { return m_outcome.points; }
    bool HasFound() const { return m_found && !m_outcome.points.empty(); }
    // Puts the found points into the selected package, one undoable step. False (and the
    // message says why) when nothing was found, no package is selected, or the project would
    // pass the bounds of its file (Document::BoundsRefusal).
    bool AddToPackage();
    // The line the panel shows: what the last action did, or why it did nothing.
    const wxString& Message() const { return m_message; }

    // --- For the preview ---
    // The shown picture (after the Bitmap Angle) the search reads; not ok without a picture.
    const wxImage& ShownPicture() const;
    // The colour differences of the shown picture, null before a colour is chosen.
    const extract::DistancePlane* Distances() const;
    // The pixels the tint covers: those of the effective region.
    const extract::RegionMask& Mask() const;
    // The closest differences in the region by blocks, made up to level (for a view zoomed
    // out); null before a colour is chosen.
    const extract::Reductions* Reduced(int level) const;

    // Back to the start: no colour, no region, nothing found.
    void Reset();

    void OnDocumentChanged(const DocumentChange& change) override;

private:
    struct Job;
    struct Finder;
    Document& m_doc;
    const TurnedPicture& m_turned;
    std::vector<ExtractionListener*> m_listeners;
    Source m_source = Source::None;
    wxColour m_colour;
    extract::Request m_request;
    extract::Region m_drawn;
    bool m_replace = true;
    bool m_found = false;
    extract::Outcome m_outcome;
    wxString m_message;
    // Shared with a search running on its thread.
    mutable std::shared_ptr<const extract::DistancePlane> m_distances;
    mutable std::shared_ptr<const extract::RegionMask> m_mask;
    mutable std::unique_ptr<extract::Reductions> m_reduced; // of the two above
    // The document's picture when last heard of, to tell a new picture from a new angle.
    wxImage m_pictureSeen;

    // The search thread, made with the first StartFind; the search whose outcome is awaited is
    // that of generation m_findGeneration while m_finding.
    std::unique_ptr<Finder> m_finder;
    bool m_finding = false;
    unsigned m_findGeneration = 0;
    std::atomic<int> m_findsCompleted{0};
    // Gone with the session, for the tasks posted back after it.
    std::shared_ptr<char> m_alive = std::make_shared<char>();

    void Changed();
    void ForgetFound();
    void CancelFind();
    void StartFinder();
    void FindLoop();
    // Takes in what the search thread has done: the outcome of the awaited search, if it came.
    void CollectFinds();
    // A polygon drawn into one list of the region, and what a changed region makes out of date.
    void SetDrawn(std::vector<extract::Polygon>& into, const extract::Polygon& polygon);
    void RegionChanged();
};
