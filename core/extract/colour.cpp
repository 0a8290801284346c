#include "core/extract/extract.h"

namespace extract {

Lab ToLab(unsigned char, unsigned char, unsigned char) { return Lab(); }
double DeltaE(const Lab&, const Lab&) { return 0; }
DistancePlane DistancePlane::Compute(const wxImage&, ColourMode, const wxColour&) { return DistancePlane(); }
uint8_t DistancePlane::Threshold(double) { return 0; }

} // namespace extract
