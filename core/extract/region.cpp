#include "core/extract/extract.h"

namespace extract {

Polygon Box(const wxRealPoint&, const wxRealPoint&) { return Polygon(); }
Polygon PlotArea(const CalibrationSettings&) { return Polygon(); }
RegionMask::RegionMask(const Region&, const wxSize&) {}
bool InRegion(const Region&, const wxRealPoint&) { return false; }
GridDirections GridDirectionsOf(const CalibrationSettings&) { return GridDirections(); }

} // namespace extract
