#include "core/extract/extract.h"

namespace extract {

wxString Describe(const Outcome&) { return wxString(); }
Outcome Find(const wxImage&, const DistancePlane&, const Request&, const CalibrationSettings&) { return Outcome(); }

} // namespace extract
