// Shared helpers of the program: number formatting and reading, and packing and unpacking a
// project folder as a zip archive. None of them needs a window.
#pragma once

#include <wx/string.h>

// value in plain fixed-point notation with exactly `decimals` digits after a "." (printf's
// "%0.<decimals>f"), whatever the user's locale. decimals lies from 0 to 10.
wxString FormatNumber(double value, int decimals);

// The leading number of text as the C library's atof and atol read it in the "C" locale:
// leading white space skipped, the longest leading number used, the rest ignored, 0 when the
// text does not start with a number. atol's result is clamped to the range of long.
double ReadCDouble(const wxString& text);
long ReadCLong(const wxString& text);

// Creates (or overwrites) zipPath with one entry per file under folder, named relative to it.
// folder ends with a path separator.
void ZipFolder(wxString zipPath, wxString folder);

// Unpacks every entry of zipFile below targetDir; false after the first failure, which it logs.
bool ExtractZipFiles(const wxString& zipFile, const wxString& targetDir);
