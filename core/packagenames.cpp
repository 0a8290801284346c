#include "core/packagenames.h"

#include <set>

#include "core/datapackage.h"
#include "core/numbers.h"

wxString ProposePackageName(const std::vector<DataPackage>& packages)
{
    // Names compare exactly: "package-1" leaves "Package-1" free. With n packages one of the
    // first n + 1 numbers is always free.
    std::set<wxString> taken;
    for (const DataPackage& package : packages) taken.insert(package.name);
    for (size_t i = 1;; ++i) {
        const wxString name = "Package-" + FormatNumber(static_cast<double>(i), 0);
        if (taken.count(name) == 0)
            return name;
    }
}
