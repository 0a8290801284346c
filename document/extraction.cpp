/*
 * Keeps the settings of a search in the shown picture, runs the search and moves the points it
 * finds into the selected package. A change to what is searched for goes through ForgetFound,
 * which drops the last outcome and cancels a search under way, and then the listeners are told.
 * The distance plane, the mask and the reductions are caches built on demand, so code that changes
 * what one is made from must reset it. Find searches on the calling thread; StartFind passes a Job
 * to a single worker thread, and CollectFinds, posted back to the session's thread, takes in the
 * outcome.
 */
#include "document/extraction.h"
#include "document/turnedpicture.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The piece of the picture around a colour pick that tells the size of the marker there.
constexpr int kMarkerWindow = 40;

wxString HexColour(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_HTML_SYNTAX);
}

} // namespace

// One search handed to the search thread. Everything in it is made and destroyed on the
// session's thread (wxImage and wxColour count their references without locks); the search
// thread only reads the inputs and writes the outcome between taking the job and handing it back.
struct ExtractionSession::Job {
    wxImage picture;
    // Shared ownership keeps the plane and the mask alive for the search even if the session
    // resets its own pointers meanwhile.
    std::shared_ptr<const extract::DistancePlane> distances;
    std::shared_ptr<const extract::RegionMask> mask;
    extract::Request request;
    CalibrationSettings settings;
    unsigned generation = 0;
    // Atomic because the session sets it while the search reads it without the mutex.
    std::atomic<bool> cancel{false};
    // Stays false for a job that was cancelled, whether before or during its search, so its
    // outcome is not taken in.
    bool completed = false;
    extract::Outcome outcome;
};

// The mutex guards the jobs, quit, post and hook, which both threads touch. A job moves from
// pending to running to ended; one replaced while still pending is destroyed without running.
struct ExtractionSession::Finder {
    std::mutex mutex;
    std::condition_variable wake;
    std::unique_ptr<Job> pending; // the newest search asked for, not begun
    std::unique_ptr<Job> running;
    std::vector<std::unique_ptr<Job>> ended; // back from the search thread, to be collected
    bool quit = false;
    Post post;
    std::function<void()> collect; // posted after each search
    std::function<void()> hook;
    std::thread thread;
};

ExtractionSession::ExtractionSession(Document& doc, const TurnedPicture& turned)
    : m_doc(doc), m_turned(turned), m_pictureSeen(doc.Picture())
{
    m_doc.AddListener(this);
}

ExtractionSession::~ExtractionSession()
{
    // The thread exists only if a search or a hook was asked for. Quit is set under the mutex so
    // that the waiting thread cannot miss it, and the running search is cancelled to keep the join
    // short. The join has to come before the members go, since the thread uses them.
    if (m_finder) {
        {
            std::lock_guard<std::mutex> lock(m_finder->mutex);
            m_finder->quit = true;
            m_finder->pending.reset();
            if (m_finder->running)
                m_finder->running->cancel = true;
        }
        m_finder->wake.notify_all();
        m_finder->thread.join();
    }
    m_doc.RemoveListener(this);
}

void ExtractionSession::AddListener(ExtractionListener* listener)
{
    m_listeners.push_back(listener);
}

void ExtractionSession::RemoveListener(ExtractionListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void ExtractionSession::Changed()
{
    // A copy is walked because a listener may add or remove listeners from its callback, which
    // would invalidate iterators into m_listeners.
    const std::vector<ExtractionListener*> listeners = m_listeners;
    for (ExtractionListener* listener : listeners) listener->OnExtractionChanged();
}

// Cancels first, so that a search still running cannot bring back an outcome for settings that no
// longer hold. CancelFind may write the message, so callers with a message of their own set it
// after this call.
void ExtractionSession::ForgetFound()
{
    CancelFind();
    m_found = false;
    m_outcome = extract::Outcome();
}

void ExtractionSession::CancelFind()
{
    // Also guards the use of m_finder below: m_finding is set only after StartFinder has made it.
    if (!m_finding)
        return;
    m_finding = false;
    // A job that has already ended but is not yet collected carries the old number and will no
    // longer match.
    ++m_findGeneration;
    m_message = "Find stopped at the change: press Find again.";
    std::lock_guard<std::mutex> lock(m_finder->mutex);
    m_finder->pending.reset();
    if (m_finder->running)
        m_finder->running->cancel = true;
}

// --- Colour ---

bool ExtractionSession::PickColour(double x, double y)
{
    const wxImage& shown = ShownPicture();
    if (!shown.IsOk())
        return false;
    // Rounds to the nearest pixel, whose centre lies at whole coordinates: 10.4 gives 10 and 10.5
    // gives 11. Floor rather than a bare cast keeps -0.7 at -1, off the picture, where a cast
    // would make it 0.
    const int px = static_cast<int>(std::floor(x + 0.5));
    const int py = static_cast<int>(std::floor(y + 0.5));
    if (px < 0 || py < 0 || px >= shown.GetWidth() || py >= shown.GetHeight())
        return false;

    // A click a pixel beside a thin line still means the line: of the pixel and its eight
    // neighbours, the one that stands out most from white paper gives the colour.
    const bool masked = shown.HasMask();
    // Starts below zero so that a pure white pixel, which scores 0, still counts. It stays -1 only
    // when each pixel looked at is masked out, and then white is taken.
    int best = -1;
    wxColour colour;
    for (int j = std::max(0, py - 1); j <= std::min(shown.GetHeight() - 1, py + 1); ++j)
        for (int i = std::max(0, px - 1); i <= std::min(shown.GetWidth() - 1, px + 1); ++i) {
            const unsigned char r = shown.GetRed(i, j), g = shown.GetGreen(i, j), b = shown.GetBlue(i, j);
            if (masked && r == shown.GetMaskRed() && g == shown.GetMaskGreen() && b == shown.GetMaskBlue())
                continue;
            // The sum runs from 0 for white to 765 for black. Pure red (255, 0, 0) scores 510 and
            // a pale grey (200, 200, 200) scores 165, so the red line wins over its blurred edge.
            // On a tie the first pixel met is kept.
            const int away = (255 - r) + (255 - g) + (255 - b);
            if (away > best) {
                best = away;
                colour = wxColour(r, g, b);
            }
        }
    if (best < 0)
        colour = *wxWHITE;

    m_source = Source::Picked;
    m_colour = colour;
    // Both caches were made for the old colour. They must go before Distances is called below, or
    // the marker would be measured against that colour.
    m_distances.reset();
    m_reduced.reset();
    m_request.hasSeed = true;
    m_request.seed = wxRealPoint(x, y);
    ForgetFound();

    // The marker under the click tells the sizes to look for.
    const extract::DistancePlane* distances = Distances();
    if (distances) {
        // Only a box reaching 40 pixels each way from the click is matched, whatever region is
        // drawn.
        extract::Region around;
        around.include.push_back(extract::Box(wxRealPoint(x - kMarkerWindow, y - kMarkerWindow),
                                              wxRealPoint(x + kMarkerWindow, y + kMarkerWindow)));
        const extract::RegionMask mask(around, shown.GetSize());
        const extract::MatchPlane plane =
            extract::Match(shown, *distances, m_request.distance, mask, extract::GridDirectionsOf(m_doc.Settings()));
        const double size = extract::MarkerSizeAt(plane, m_request.seed);
        // The range runs from 0.6 to 1.5 times the measured size: 12 gives 7 to 18, and 3 gives 2
        // to 5, as the lower end is held at 2 or more. With no size measured the earlier range
        // stays.
        if (size > 0) {
            m_request.sizes.smallest = std::max(2.0, std::floor(size * 0.6));
            m_request.sizes.largest = std::ceil(size * 1.5);
        }
    }
    m_message = wxString::Format("Colour %s picked.", HexColour(colour));
    Changed();
    return true;
}

bool ExtractionSession::UsePackageColour()
{
    const DataPackage* package = m_doc.Package(m_doc.SelectedPackage());
    if (!package || !package->groupColour.IsOk()) {
        m_message = "Select a package first.";
        Changed();
        return false;
    }
    m_source = Source::PackageColour;
    // Takes over the three channels only, leaving out any alpha.
    m_colour = wxColour(package->groupColour.Red(), package->groupColour.Green(), package->groupColour.Blue());
    m_distances.reset();
    m_reduced.reset();
    // The seed belongs to a click on the picture; a colour from elsewhere has no such position.
    m_request.hasSeed = false;
    ForgetFound();
    m_message = wxString::Format("Looking for the package's colour %s.", HexColour(m_colour));
    Changed();
    return true;
}

void ExtractionSession::UseDarkPixels()
{
    m_source = Source::Dark;
    m_colour = *wxBLACK;
    m_distances.reset();
    m_reduced.reset();
    m_request.hasSeed = false;
    ForgetFound();
    m_message = "Looking for dark pixels.";
    Changed();
}

wxColour ExtractionSession::Colour() const
{
    return m_source == Source::None ? wxColour() : m_colour;
}

void ExtractionSession::SetDistance(double distance)
{
    // Clamped before the comparison, so asking for 150 when the distance is already 100 changes
    // nothing and tells no one. A NaN ends up as 1.
    distance = std::min(100.0, std::max(1.0, distance));
    if (distance == m_request.distance)
        return;
    m_request.distance = distance;
    // The distance plane and the reductions stay, since they hold differences and not matches.
    // Listeners get the narrower call for the same reason.
    ForgetFound();
    const std::vector<ExtractionListener*> listeners = m_listeners;
    for (ExtractionListener* listener : listeners) listener->OnExtractionDistanceChanged();
}

// --- Region ---

void ExtractionSession::AddInclude(const extract::Polygon& polygon)
{
    // Fewer than three corners enclose no area; such a polygon is dropped without a notification.
    if (polygon.size() >= 3)
        SetDrawn(m_drawn.include, polygon);
}

void ExtractionSession::AddExclude(const extract::Polygon& polygon)
{
    if (polygon.size() >= 3)
        SetDrawn(m_drawn.exclude, polygon);
}

void ExtractionSession::ClearRegion()
{
    m_drawn = extract::Region();
    RegionChanged();
}

void ExtractionSession::SetDrawn(std::vector<extract::Polygon>& into, const extract::Polygon& polygon)
{
    into.push_back(polygon);
    RegionChanged();
}

void ExtractionSession::RegionChanged()
{
    // The reductions are built from the mask, so they go with it.
    m_mask.reset();
    m_reduced.reset();
    ForgetFound();
    Changed();
}

extract::Region ExtractionSession::EffectiveRegion() const
{
    extract::Region region = m_drawn;
    // Only the include list decides: with nothing but excluded polygons drawn, the plot area is
    // still added and the exclusions are cut from it.
    if (region.include.empty()) {
        const extract::Polygon area = extract::PlotArea(m_doc.Settings());
        if (!area.empty())
            region.include.push_back(area);
    }
    return region;
}

// --- What to find ---

void ExtractionSession::SetKind(extract::Request::Kind kind)
{
    if (kind == m_request.kind)
        return;
    m_request.kind = kind;
    ForgetFound();
    Changed();
}

void ExtractionSession::SetSampling(const extract::Sampling& sampling)
{
    m_request.sampling = sampling;
    ForgetFound();
    Changed();
}

bool ExtractionSession::SampleAtPackage(int index)
{
    const DataPackage* package = m_doc.Package(index);
    if (!package || package->realPoints.empty())
        return false;
    extract::Sampling sampling;
    sampling.kind = extract::Sampling::AtValues;
    // The step is carried over so that it is not lost when the user goes back to a sampling that
    // uses it.
    sampling.step = m_request.sampling.step;
    for (const wxRealPoint& real : package->realPoints)
        if (std::isfinite(real.x))
            sampling.values.push_back(real.x);
    // Checked before SetSampling, so a package without a single finite X leaves the current
    // sampling and what was found untouched.
    if (sampling.values.empty())
        return false;
    SetSampling(sampling);
    return true;
}

int ExtractionSession::DefaultSamplingPackage() const
{
    const std::vector<DataPackage>& packages = m_doc.Packages();
    for (int i = 0; i < static_cast<int>(packages.size()); ++i)
        if (i != m_doc.SelectedPackage() && !packages[i].realPoints.empty())
            return i;
    return -1;
}

void ExtractionSession::SetMarkerSizes(const extract::MarkerSizes& sizes)
{
    // The two ends may come in either order: 12 and 5 are kept as 5 to 12. The lower end is raised
    // to at least 1.
    m_request.sizes.smallest = std::max(1.0, std::min(sizes.smallest, sizes.largest));
    m_request.sizes.largest = std::max(sizes.smallest, sizes.largest);
    ForgetFound();
    Changed();
}

// --- Actions ---

const extract::Outcome& ExtractionSession::Find()
{
    ForgetFound();
    const extract::DistancePlane* distances = Distances();
    // The picture is tested first because Distances is null both without a picture and without a
    // colour, and the messages differ.
    if (!ShownPicture().IsOk())
        m_message = "Import a picture first.";
    else if (!distances)
        m_message = "Choose the colour first: pick it from the picture, or take the package's or dark pixels.";
    else {
        // The region is the one the tint shows, made once for both.
        m_request.region = EffectiveRegion();
        m_outcome = extract::Find(ShownPicture(), *distances, Mask(), m_request, m_doc.Settings());
        ++m_findsCompleted;
        // An outcome with another status is still kept and described, but HasFound stays false and
        // AddToPackage refuses it.
        m_found = m_outcome.status == extract::Outcome::Found;
        m_message = extract::Describe(m_outcome);
    }
    Changed();
    return m_outcome;
}

void ExtractionSession::StartFind(const Post& post)
{
    // Runs even when the search is then refused below, so the old preview goes either way.
    ForgetFound();
    const extract::DistancePlane* distances = Distances();
    if (!ShownPicture().IsOk() || !distances) {
        m_message = !ShownPicture().IsOk()
                        ? "Import a picture first."
                        : "Choose the colour first: pick it from the picture, or take the package's or dark pixels.";
        Changed();
        return;
    }
    m_request.region = EffectiveRegion();
    std::unique_ptr<Job> job(new Job);
    job->picture = ShownPicture();
    job->distances = m_distances;
    // Called for its side effect: it fills m_mask, which the next line shares with the job.
    Mask();
    job->mask = m_mask;
    job->request = m_request;
    job->settings = m_doc.Settings();
    // Each search gets a new number, by which CollectFinds tells the awaited outcome from those of
    // searches it replaced.
    job->generation = ++m_findGeneration;
    StartFinder();
    {
        std::lock_guard<std::mutex> lock(m_finder->mutex);
        // The running search is only told to stop. A job still pending is destroyed by the
        // assignment below, here on the session's thread as Job requires.
        if (m_finder->running)
            m_finder->running->cancel = true;
        m_finder->pending = std::move(job);
        m_finder->post = post;
    }
    m_finder->wake.notify_all();
    m_finding = true;
    m_message = wxString::FromUTF8("Finding\u2026");
    Changed();
}

void ExtractionSession::StartFinder()
{
    if (m_finder)
        return;
    m_finder.reset(new Finder);
    const std::weak_ptr<char> alive = m_alive;
    // A task may still wait in the event loop when the session is gone. The weak pointer is then
    // empty and the task does nothing, without touching this.
    m_finder->collect = [this, alive] {
        if (alive.lock())
            CollectFinds();
    };
    m_finder->thread = std::thread([this] { FindLoop(); });
}

// Starts the thread if need be, since the hook is stored in the Finder. It applies to jobs taken
// up from now on.
void ExtractionSession::SetFindHook(std::function<void()> hook)
{
    StartFinder();
    std::lock_guard<std::mutex> lock(m_finder->mutex);
    m_finder->hook = std::move(hook);
}

// Body of the search thread: takes one job at a time, searches without holding the mutex, hands
// the job back and posts the collection, until quit is set.
void ExtractionSession::FindLoop()
{
    Finder& finder = *m_finder;
    for (;;) {
        Job* job = nullptr;
        std::function<void()> hook;
        {
            std::unique_lock<std::mutex> lock(finder.mutex);
            // The condition covers spurious wakes and a notification sent while the thread was
            // busy searching. Quit is looked at before pending, so no new search begins during
            // destruction.
            finder.wake.wait(lock, [&] { return finder.quit || finder.pending; });
            if (finder.quit)
                return;
            finder.running = std::move(finder.pending);
            // The plain pointer stays valid without the lock, because only this thread moves the
            // job out of running.
            job = finder.running.get();
            hook = finder.hook;
        }
        // Runs outside the lock, so a hook that blocks does not hold up StartFind or CancelFind. A
        // job cancelled meanwhile skips its search.
        if (hook)
            hook();
        if (!job->cancel) {
            job->outcome =
                extract::Find(job->picture, *job->distances, *job->mask, job->request, job->settings, &job->cancel);
            // Read again after the search: a cancelled one may have returned early with a partial
            // outcome, which must not count.
            job->completed = !job->cancel;
            if (job->completed)
                ++m_findsCompleted;
        }
        Post post;
        std::function<void()> collect;
        {
            std::lock_guard<std::mutex> lock(finder.mutex);
            // Cancelled jobs are handed back too, so that their pictures and colours are destroyed
            // on the session's thread. The move leaves running empty, so a later cancel has
            // nothing stale to touch.
            finder.ended.push_back(std::move(finder.running));
            post = finder.post;
            collect = finder.collect;
        }
        // Posted after the lock is released, because CollectFinds takes the same mutex.
        if (post)
            post(collect);
    }
}

void ExtractionSession::CollectFinds()
{
    // Swapping empties the shared list in one short lock. The jobs are then destroyed when this
    // function returns, outside the lock.
    std::vector<std::unique_ptr<Job>> ended;
    {
        std::lock_guard<std::mutex> lock(m_finder->mutex);
        ended.swap(m_finder->ended);
    }
    // If search 3 was replaced by search 4, both may be in the list, and only number 4 matches.
    // Clearing m_finding before Changed lets a listener start another search from its callback.
    for (const std::unique_ptr<Job>& job : ended)
        if (m_finding && job->completed && job->generation == m_findGeneration) {
            m_finding = false;
            m_outcome = std::move(job->outcome);
            m_found = m_outcome.status == extract::Outcome::Found;
            m_message = extract::Describe(m_outcome);
            Changed();
        }
}

bool ExtractionSession::AddToPackage()
{
    const int index = m_doc.SelectedPackage();
    const DataPackage* package = m_doc.Package(index);
    bool added = false;
    if (!package)
        m_message = "Select a package first.";
    else if (!HasFound())
        m_message = "Nothing found to add: press Find first.";
    else {
        // The count, the points and the name are copied first: ForgetFound empties the outcome,
        // and adding points changes the document the package pointer leads into.
        const size_t count = m_outcome.points.size();
        const wxString name = package->name;
        const extract::Region region = EffectiveRegion();
        // The points go into the package; the preview is theirs no longer.
        const std::vector<wxRealPoint> points = m_outcome.points;
        ForgetFound();
        wxString refusal;
        // A null region means add to the package's points; otherwise those inside the region are
        // replaced. The preview is already forgotten by now, even if the document refuses.
        added = m_doc.AddFoundPoints(index, points, m_replace ? &region : nullptr, &refusal);
        m_message = added              ? wxString::Format("Added %zu points to \"%s\".", count, name)
                    : !refusal.empty() ? refusal
                                       : wxString("The package already holds these points.");
    }
    Changed();
    return added;
}

// --- For the preview ---

const wxImage& ExtractionSession::ShownPicture() const
{
    return m_turned.Image();
}

const extract::DistancePlane* ExtractionSession::Distances() const
{
    if (m_source == Source::None || !ShownPicture().IsOk())
        return nullptr;
    // Computed on first use and kept until the colour or the picture changes. A plane that is not
    // ok is kept as well, so it is not computed again at each call.
    if (!m_distances) {
        const extract::ColourMode mode =
            m_source == Source::Dark ? extract::ColourMode::Dark : extract::ColourMode::Colour;
        m_distances.reset(new extract::DistancePlane(extract::DistancePlane::Compute(ShownPicture(), mode, m_colour)));
    }
    return m_distances->IsOk() ? m_distances.get() : nullptr;
}

const extract::Reductions* ExtractionSession::Reduced(int level) const
{
    const extract::DistancePlane* distances = Distances();
    if (!distances)
        return nullptr;
    // Made from both the distance plane and the mask, so it has to be reset whenever either of
    // them is.
    if (!m_reduced)
        m_reduced.reset(new extract::Reductions(*distances, Mask()));
    // Called each time, since a later call may ask for a higher level than the first did.
    m_reduced->Prepare(level);
    return m_reduced.get();
}

const extract::RegionMask& ExtractionSession::Mask() const
{
    if (!m_mask) {
        const wxImage& shown = ShownPicture();
        // Without a picture the mask has size 0 by 0, so callers still get a valid reference.
        m_mask.reset(new extract::RegionMask(EffectiveRegion(), shown.IsOk() ? shown.GetSize() : wxSize(0, 0)));
    }
    return *m_mask;
}

void ExtractionSession::Reset()
{
    m_source = Source::None;
    m_colour = wxColour();
    // The distance and the kind outlast the reset; the seed, the sampling and the marker sizes
    // return to their defaults.
    const double distance = m_request.distance;
    const extract::Request::Kind kind = m_request.kind;
    m_request = extract::Request();
    m_request.distance = distance;
    m_request.kind = kind;
    m_drawn = extract::Region();
    ForgetFound();
    // Cleared after ForgetFound, which may have just written that a search was stopped.
    m_message.clear();
    m_distances.reset();
    m_mask.reset();
    m_reduced.reset();
    Changed();
}

void ExtractionSession::OnDocumentChanged(const DocumentChange& change)
{
    if (change.what & DocumentChange::Picture) {
        // Another picture (Import Image, Open Project, New Project) makes everything chosen on
        // the old one meaningless; a new angle moves every pixel, so the colour stays but what
        // was found, the seed and the drawn region go.
        const bool samePicture =
            m_pictureSeen.IsOk() && m_doc.Picture().IsOk() && m_doc.Picture().IsSameAs(m_pictureSeen);
        // IsSameAs compares the shared image data, not the pixels, so importing the same file
        // again counts as another picture. Holding m_pictureSeen keeps the old data alive, so new
        // data cannot take its address.
        if (!samePicture) {
            Reset();
            m_pictureSeen = m_doc.Picture();
            return;
        }
        m_distances.reset();
        m_mask.reset();
        m_reduced.reset();
        m_drawn = extract::Region();
        // The seed is a position in the shown picture, and the turn has moved what lay there.
        m_request.hasSeed = false;
        ForgetFound();
        m_message = "The picture turned: press Find again.";
        Changed();
        return;
    }
    bool changed = false;
    // The mask goes even when a drawn polygon stands in place of the plot area; that costs only a
    // rebuild.
    if (change.what & DocumentChange::Calibration) {
        // The plot area follows the calibration.
        m_mask.reset();
        m_reduced.reset();
        changed = true;
    }
    if ((change.what & DocumentChange::PackageList) && m_found) {
        // What was found was found for a package that may be gone.
        ForgetFound();
        m_message = "The packages changed: press Find again.";
        changed = true;
    }
    // One notification serves both changes when they arrive together.
    if (changed)
        Changed();
}
