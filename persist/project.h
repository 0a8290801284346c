// A project as a .tdp archive and its picture file, in and out, without a window: the entries
// "data.txt", "calib.txt" and "image.png", and "calibex.txt" when the settings hold more than
// calib.txt's form (the README and the user guide describe the archive).
#pragma once

#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "core/datapackage.h"
#include "core/filestamp.h"
#include "core/settings.h"

// What a project archive holds.
struct ProjectFiles {
    std::vector<DataPackage> packages;
    CalibrationSettings settings;
    wxImage picture; // white as its mask colour; not ok when the archive has none
    // The entries the archive holds that were not taken, each having logged why: "calib.txt"
    // unreadable, "calibex.txt" damaged or foreign, "image.png" refused or undecodable,
    // "data.txt" unreadable or beyond the bounds of a data file. In the order above; empty when
    // everything was read. With any, what was read is not the project the file holds, and
    // writing it over the file would lose them.
    std::vector<wxString> refused;
};

// A picture file as Import Image takes it: refused unopened when path names no readable regular
// file (CheckInputFile), refused from its header when it is too large or damaged, decoded by
// content (WebP with libwebp, PNM by its own reader, every other kind with the image handlers),
// white made its mask colour. page chooses the page of a multi-page TIFF (0, the first, for
// every other kind). False, with the reason logged, when it cannot be had; picture is then left
// as it was.
bool LoadPictureFile(const wxString& path, wxImage& picture, unsigned page = 0);

// The same for the bytes of a picture file held in memory (a picture from the clipboard); name
// stands for the file in the messages.
bool LoadPictureData(const unsigned char* data, size_t size, const wxString& name, wxImage& picture);

// The picture as PNG without its mask, so that white stays opaque white in the file; its alpha,
// where it has one, is kept. A standard 8-bit RGB (or RGBA) PNG, encoded for speed.
bool SavePicturePng(const wxImage& picture, const wxString& path);

// Unpacks the archive at path into a fresh staging folder below tempDir and reads its entries:
// the calibration file first (its settings over the defaults, then those of "calibex.txt", which
// is passed over with a logged warning naming it when damaged), then the picture, then the data
// file; the staging folder is removed afterwards. NoStagingFolder logs nothing (the caller says
// it could not open the project); Damaged, an archive that did not unpack completely or a path
// that names no readable regular file (which is never opened), has logged its reason. files is
// filled only when the result is Read; an entry present but not taken is then named in
// files.refused.
enum class ProjectRead { Read, NoStagingFolder, Damaged };
ProjectRead ReadProjectArchive(const wxString& path, const wxString& tempDir, ProjectFiles& files);

// Writes the project as an archive to path through a fresh staging folder below tempDir, which
// is removed afterwards. Each entry is written only when the one before succeeded; without a
// picture there is no "image.png". The archive is packed into a nameless temporary file in
// tempDir and replaces the file at path whole (WriteZipReplacing: a link is followed, a read-only
// file refused), so a save that fails leaves the old file as it was. False when any step
// failed, with *error (when given) holding the packing's reason where it gave one.
bool WriteProjectArchive(const wxString& path, const wxString& tempDir, const std::vector<DataPackage>& packages,
                         const CalibrationSettings& settings, const wxImage& picture, wxString* error = nullptr);

// What is known of a file on disk (core/filestamp.h), taken now.
FileStamp StampFile(const wxString& path);
// Whether the file stamp was taken of has changed on disk since: true when a file is at its
// path now and is not the one stamped. False when stamp is not known, and when the file is gone
// (a save then takes nothing from anyone).
bool FileChangedSince(const FileStamp& stamp);
