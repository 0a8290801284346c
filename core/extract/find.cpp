// One extraction request from the region to the points, and the sentence the panel shows for it.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/extract/extract.h"

namespace extract {

namespace {

// Markers in the order a package keeps them: by real X, then real Y; by image X, then Y where
// the calibration converts nothing.
void OrderMarkers(std::vector<wxRealPoint>& points, const Calibration& calibration)
{
    // The sort key travels beside the image position, so sorting by real values still hands back
    // image positions.
    struct Keyed {
        double first, second;
        wxRealPoint point;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(points.size());
    for (const wxRealPoint& p : points) {
        // The image position stays the key when the real one is not finite: a NaN key would break
        // the strict ordering the sort relies on.
        wxRealPoint key = p;
        if (calibration.Converts()) {
            const wxRealPoint real = calibration.ToReal(p.x, p.y);
            if (std::isfinite(real.x) && std::isfinite(real.y))
                key = real;
        }
        keyed.push_back(Keyed{key.x, key.y, p});
    }
    // Stable, so markers with equal keys keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.first, a.second) < std::tie(b.first, b.second);
    });
    for (size_t k = 0; k < keyed.size(); ++k) points[k] = keyed[k].point;
}

} // namespace

wxString Describe(const Outcome& outcome)
{
    switch (outcome.status) {
    case Outcome::Found:
        if (outcome.points.size() == 1)
            return "Found 1 point.";
        return wxString::Format("Found %zu points.", outcome.points.size());
    case Outcome::EmptyRegion:
        return "The region holds no part of the picture. Draw it over the chart.";
    case Outcome::NoMatch:
        return "No pixel in the region matches the colour. Pick the colour again or raise the distance.";
    case Outcome::TooMuch:
        return "The colour matches more than a third of the region. Pick the curve's colour or lower the distance.";
    case Outcome::NothingFound:
        // Only this status reads the kind, which is why Find sets it before its first return.
        if (outcome.kind == Request::Markers)
            return "Pixels match the colour, but they make no markers of the size. Try another marker size, "
                   "distance or region.";
        return "Pixels match the colour, but they make no line. Try another distance or region.";
    }
    // Reached only by a status value outside the enum.
    return wxString();
}

Outcome Find(const wxImage& picture, const DistancePlane& distances, const Request& request,
             const CalibrationSettings& settings)
{
    // An invalid picture has no size to build a mask over. The default mask counts no pixels, so
    // the other overload answers EmptyRegion.
    if (!picture.IsOk())
        return Find(picture, distances, RegionMask(), request, settings);
    return Find(picture, distances, RegionMask(request.region, picture.GetSize()), request, settings);
}

Outcome Find(const wxImage& picture, const DistancePlane& distances, const RegionMask& region, const Request& request,
             const CalibrationSettings& settings, const std::atomic<bool>* cancel)
{
    // Relaxed order is enough: the flag publishes no other data. It is read between stages, so a
    // stage already running finishes first.
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    Outcome outcome;
    outcome.kind = request.kind;
    if (!picture.IsOk() || region.Count() == 0) {
        outcome.status = Outcome::EmptyRegion;
        return outcome;
    }
    // A line looked for through the colour-pick point is never a grid line, however straight.
    const bool seeded = request.kind == Request::Line && request.hasSeed;
    const MatchPlane plane = Match(picture, distances, request.distance, region, GridDirectionsOf(settings),
                                   seeded ? &request.seed : nullptr);
    if (cancelled()) {
        outcome.status = Outcome::NothingFound;
        return outcome;
    }
    // The count dates from before grid lines were taken out, so a colour found on grid lines alone
    // passes here and can still end as NothingFound.
    if (plane.matchedPixels == 0) {
        outcome.status = Outcome::NoMatch;
        return outcome;
    }
    // Exactly a third still passes: of 900 region pixels, 300 matches give 900 > 900, false, while
    // 301 give 903 and stop here.
    if (plane.matchedPixels * 3 > plane.regionPixels) {
        outcome.status = Outcome::TooMuch;
        return outcome;
    }

    const Calibration calibration = settings.MakeCalibration();
    if (request.kind == Request::Line) {
        const std::vector<Path> traces = TraceLines(plane);
        if (cancelled()) {
            outcome.status = Outcome::NothingFound;
            return outcome;
        }
        // The seed is a preference, not a condition: when no trace passes within 5 pixels of it,
        // the longest one is taken.
        const Path path = ChooseTrace(traces, request.hasSeed ? &request.seed : nullptr);
        if (!path.empty())
            outcome.points = Resample(path, request.sampling, calibration);
    } else {
        outcome.points = FindMarkers(plane, request.sizes);
        OrderMarkers(outcome.points, calibration);
    }
    // An empty list has several causes for a line: no trace, a step that is not positive, or asked
    // X values that all lie outside the path.
    outcome.status = outcome.points.empty() ? Outcome::NothingFound : Outcome::Found;
    return outcome;
}

} // namespace extract
