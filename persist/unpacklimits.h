// How much an archive may unpack. A project holds two small text files and one picture, so an
// archive that unpacks to far more data or far more entries than that is hostile (a zip bomb, or
// a flood of entries) and its extraction is stopped before it fills the disk.
#pragma once

#include <cstdint>

#include <wx/string.h>

struct ExtractLimits {
    // All entries' unpacked data together, in bytes.
    std::uint64_t maxBytes;
    // Files and folders together: every entry of the archive, and every folder that an entry's
    // name makes on its way down (a file "a/b/c" makes "a" and "a/b" as well).
    std::uint64_t maxEntries;
    // Folders an entry's name may go down through: "a/b/c" goes down two. A project's entries
    // lie at the top.
    std::uint64_t maxDepth = 32;
    // All entries' names together, in bytes as the archive stores them.
    std::uint64_t maxNameBytes = std::uint64_t(1) << 20;
    // What a project may unpack to at most, and the free space of the folder unpacked into when
    // it was measured (0 when it was not): maxBytes below projectBytes means the free space
    // was the bound.
    std::uint64_t projectBytes = ~std::uint64_t(0);
    std::uint64_t roomBytes = 0;
};

// A few times the largest picture the canvas can hold, stored raw (the largest picture's PNG
// cannot be larger), and never more than nine tenths of the free space in folder, where the
// archive is unpacked. Entries: 10,000, where a project has three; folders 32 deep; a megabyte of
// names.
ExtractLimits DefaultExtractLimits(const wxString& folder);

// The largest picture's data, uncompressed, in bytes: 3 bytes a pixel of the largest square
// picture the canvas can turn (PictureLimits).
std::uint64_t LargestPictureBytes();
