#include "core/extract/extract.h"

namespace extract {

MatchPlane Match(const wxImage&, const DistancePlane&, double, const RegionMask&, const GridDirections&)
{
    return MatchPlane();
}

} // namespace extract
