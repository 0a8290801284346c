// One named data package: its drawing settings, its points and the rows selected in the data grid.
#pragma once

#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

struct DataPackage
{
    wxString name;
    int dataType = 0;    // 0 Line (points joined by lines), 1 Points
    int polygonType = 0; // 0 Open, 1 Close (the line is closed back to the first point)
    wxColour groupColour;
    wxColour markerColour;
    std::vector<wxRealPoint> screenPoints; // image pixels of the rotated picture at zoom 1
    std::vector<wxRealPoint> realPoints;   // the same points in real chart units, index for index
    std::vector<int> selectedRows;         // data grid rows selected, in the order the grid reported them
};
