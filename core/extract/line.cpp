#include "core/extract/extract.h"

namespace extract {

std::vector<Path> TraceLines(const MatchPlane&) { return {}; }
Path ChooseTrace(const std::vector<Path>&, const wxRealPoint*) { return {}; }
std::vector<wxRealPoint> Resample(const Path&, const Sampling&, const Calibration&) { return {}; }
std::vector<int> OrderAlongPath(const std::vector<wxRealPoint>&) { return {}; }

} // namespace extract
