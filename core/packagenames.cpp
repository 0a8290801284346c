#include "core/packagenames.h"

#include <algorithm>
#include <set>

#include "core/datapackage.h"
#include "core/numbers.h"

namespace {

bool IsLineSeparator(wxUint32 ch)
{
    return ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f' || ch == 0x85 || ch == 0x2028 || ch == 0x2029;
}

} // namespace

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

wxString CleanPackageName(const wxString& name)
{
    // Most names need nothing: they are returned as they are, shared, without a copy.
    size_t length = 0;
    bool clean = true;
    for (wxString::const_iterator it = name.begin(); it != name.end() && clean; ++it, ++length)
        clean = length < kMaxPackageNameLength && !IsLineSeparator(static_cast<wxUint32>((*it).GetValue()));
    if (clean)
        return name;
    wxString result;
    result.reserve(std::min(name.length(), kMaxPackageNameLength));
    length = 0;
    for (wxString::const_iterator it = name.begin(); it != name.end() && length < kMaxPackageNameLength;
         ++it, ++length) {
        const wxUniChar ch = *it;
        result += IsLineSeparator(static_cast<wxUint32>(ch.GetValue())) ? wxUniChar(' ') : ch;
    }
    return result;
}
