// The name proposed for a new data package.
#pragma once

#include <vector>

#include <wx/string.h>

struct DataPackage;

// "Package-" and the smallest positive number whose name no package has (exact, case-sensitive).
wxString ProposePackageName(const std::vector<DataPackage>& packages);
