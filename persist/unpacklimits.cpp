/*
 * Derives the bounds on unpacking an archive from the largest picture's raw size, then lowers the
 * byte bound to the folder's free space when that can be measured.
 */
#include "persist/unpacklimits.h"

#include <algorithm>

#include <wx/utils.h>
#include <wx/log.h>

#include "persist/pictureguard.h"

namespace {

constexpr std::uint64_t kPicturesWorth = 4;
constexpr std::uint64_t kMaxEntries = 10000;

} // namespace

std::uint64_t LargestPictureBytes()
{
    // The largest square whose diagonal, turned, fits the bitmap side: side / sqrt(2) squared.
    const std::uint64_t side = PictureLimits().maxBitmapSide - 2;
    return 3 * (side * side / 2);
}

ExtractLimits DefaultExtractLimits(const wxString& folder)
{
    ExtractLimits limits{kPicturesWorth * LargestPictureBytes(), kMaxEntries};
    limits.projectBytes = limits.maxBytes;
    wxLogNull quiet;
    wxLongLong free;
    if (wxGetDiskSpace(folder, nullptr, &free) && free >= 0) {
        limits.roomBytes = std::uint64_t(free.GetValue());
        // Dividing first cannot overflow and rounds down: 1,005 free bytes give 900. An unmeasured
        // disk skips this, leaving roomBytes 0.
        const std::uint64_t usable = limits.roomBytes / 10 * 9;
        limits.maxBytes = std::min(limits.maxBytes, usable);
    }
    return limits;
}
