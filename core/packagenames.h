// The names of data packages: the one proposed for a new package, and a name as a data file can
// hold it.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

struct DataPackage;

// "Package-" and the smallest positive number whose name no package has (exact, case-sensitive).
wxString ProposePackageName(const std::vector<DataPackage>& packages);

// Characters of a package name. A longer name is clipped to this length, on reading and when
// written (CleanPackageName); the name dialog keeps to it too.
constexpr size_t kMaxPackageNameLength = 1000;

// name as a data file can hold it on one line: CR, LF and every other line separator (VT, FF,
// NEL U+0085, U+2028, U+2029) become blanks, a tab stays, and the name is clipped to
// kMaxPackageNameLength characters. Every writer of names applies it, and so do the readers.
wxString CleanPackageName(const wxString& name);
