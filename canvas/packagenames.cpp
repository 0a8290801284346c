/*
 * Supplies one constant package name, whatever the list passed in holds.
 */
#include "canvas/packagenames.h"

#include "canvas/datapackage.h"

wxString ProposePackageName(const std::vector<DataPackage>&)
{
    // TODO(digitizer commands)
    return "Package-1";
}
