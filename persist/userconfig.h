// The size the program's configuration file may have before it is read. wxFileConfig reads the
// whole file and inserts its keys one at a time into sorted arrays, so a file of millions of
// lines keeps the window from appearing for minutes; the program's own file holds a few dozen.
#pragma once

#include <cstdint>

#include <wx/string.h>

struct UserConfigLimits {
    std::uint64_t maxBytes = std::uint64_t(1) << 20;
    std::uint64_t maxLines = 10000;
};

// When the configuration file at path is larger than limits allow (in bytes or in lines; at most
// maxBytes are read to count them), moves it aside to path + ".too-large", replacing an earlier
// one there, or removes it when it cannot be moved, so that the program starts with fresh
// settings. Returns the warning that says what was done; empty when the file is within the
// limits or absent. False in *usable when the file is still there (the caller then keeps its
// settings in memory for this run).
wxString SetAsideOversizedConfig(const wxString& path, bool* usable = nullptr,
                                 const UserConfigLimits& limits = UserConfigLimits());
