#include "core/extract/extract.h"

namespace extract {

double MarkerSizeAt(const MatchPlane&, const wxRealPoint&) { return 0; }
std::vector<wxRealPoint> FindMarkers(const MatchPlane&, const MarkerSizes&) { return {}; }

} // namespace extract
