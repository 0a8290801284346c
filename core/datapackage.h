// One named data package: its drawing settings, its points and the rows selected in the data grid.
#pragma once

#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "core/settings.h"

struct DataPackage {
    wxString name;
    DataType dataType = LineData;
    PolygonType polygonType = OpenPolygon;
    wxColour groupColour;
    wxColour markerColour;
    std::vector<wxRealPoint> screenPoints; // image pixels of the rotated picture at zoom 1
    std::vector<wxRealPoint> realPoints;   // the same points in real chart units, index for index
    std::vector<int> selectedRows;         // data grid rows selected, in the order the grid reported them
};

// Whether index names one of packages.
inline bool IsPackageIndex(int index, const std::vector<DataPackage>& packages)
{
    return index >= 0 && index < static_cast<int>(packages.size());
}
