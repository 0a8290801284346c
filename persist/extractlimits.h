// How much an archive may unpack. A project holds two small text files and one picture, so an
// archive that unpacks to far more data or far more entries than that is hostile (a zip bomb, or
// a flood of entries) and its extraction is stopped before it fills the disk.
#pragma once

#include <cstdint>

#include <wx/string.h>

struct ExtractLimits
{
    // All entries' unpacked data together, in bytes.
    std::uint64_t maxBytes;
    // Files and folders together.
    std::uint64_t maxEntries;
};

// A few times the largest picture the canvas can hold, stored raw (the largest picture's PNG
// cannot be larger), and never more than nine tenths of the free space in folder, where the
// archive is unpacked. Entries: 10,000, where a project has three.
ExtractLimits DefaultExtractLimits(const wxString& folder);

// The largest picture's data, uncompressed, in bytes: 3 bytes a pixel of the largest square
// picture the canvas can turn (PictureLimits).
std::uint64_t LargestPictureBytes();
