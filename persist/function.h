// Shared helpers of the program: number formatting and reading, and packing and unpacking a
// project folder as a zip archive. None of them needs a window.
#pragma once

#include <wx/string.h>

#include "persist/extractlimits.h"

// value in plain fixed-point notation with exactly `decimals` digits after a "." (printf's
// "%0.<decimals>f"), whatever the user's locale. decimals lies from 0 to 10.
wxString FormatNumber(double value, int decimals);

// The leading number of text as the C library's atof and atol read it in the "C" locale:
// leading white space skipped, the longest leading number used, the rest ignored, 0 when the
// text does not start with a number. atol's result is clamped to the range of long.
double ReadCDouble(const wxString& text);
long ReadCLong(const wxString& text);

// Creates (or overwrites) zipPath with one entry per file under folder (subfolders included),
// named relative to it; folder ends with a path separator. True only when every file was packed
// and the archive was closed completely. It logs nothing of its own.
bool ZipFolder(wxString zipPath, wxString folder);

// Unpacks every entry of zipFile below targetDir: directory entries become folders, files are
// created new or replace regular files, folders and files are private to this user. It stops at
// the first failure, logs it (wxLogError) and returns false; what was unpacked before stays.
// Entries with an absolute name or a ".." component are refused, links found below targetDir
// are never followed, and a damaged file or one that is no zip archive is a failure.
bool ExtractZipFiles(const wxString& zipFile, const wxString& targetDir);
// The same within limits: once the unpacked data or the number of entries passes them, the
// extraction stops with a logged message, like its other failures; the entry being written is
// removed. The form above uses DefaultExtractLimits(targetDir).
bool ExtractZipFiles(const wxString& zipFile, const wxString& targetDir, const ExtractLimits& limits);
