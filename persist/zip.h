// Packing and unpacking a project folder as a zip archive. None of it needs a window.
#pragma once

#include <wx/string.h>

#include "persist/unpacklimits.h"

// Creates (or overwrites) zipPath with one entry per file under folder (subfolders included),
// named relative to it; folder ends with a path separator. True only when every file was packed
// and the archive was closed completely. It logs nothing of its own.
bool ZipFolder(wxString zipPath, wxString folder);

// Packs stagingFolder as ZipFolder does and makes target the archive, the way a save must:
// the archive is written to a temporary file of our own in the system's temporary folder
// (wxFileName::GetTempDir, that is TMPDIR or /tmp), made with O_CREAT | O_EXCL | O_NOFOLLOW and
// its name removed at once, then read back through that one descriptor and put in target's
// place whole, as ReplacingFile does (links followed, a read-only target refused, the target
// untouched on any failure). Nothing is ever opened again by name, so no one can swap the
// temporary archive for a link, and nothing of it is left behind, whatever ends the save. A
// temporary folder that other users can write to without the sticky bit, or that belongs to
// another user, is refused (CheckTemporaryFolder). False with *error (when given) holding the
// message for the user; it logs nothing.
bool WriteZipReplacing(const wxString& target, const wxString& stagingFolder, wxString* error);
// The same with the temporary archive in tempFolder.
bool WriteZipReplacing(const wxString& target, const wxString& stagingFolder, const wxString& tempFolder,
                       wxString* error);

// Unpacks every entry of zipFile below targetDir: directory entries become folders, files are
// created new or replace regular files, folders and files are private to this user. It stops at
// the first failure, logs it (wxLogError) and returns false; what was unpacked before stays.
// Entries with an absolute name or a ".." component are refused, links found below targetDir
// are never followed, and a damaged file or one that is no zip archive is a failure. An archive
// that holds two entries of the same name is damaged: it fails at the second one.
bool ExtractZipFiles(const wxString& zipFile, const wxString& targetDir);
// The same within limits: once the unpacked data, the number of entries (files, folder entries
// and the folders an entry's name makes on its way down, all together), the depth of an entry's
// folders or the length of all names together passes them, the extraction stops with a logged
// message, like its other failures; the entry being written is removed. The form above uses DefaultExtractLimits(targetDir).
bool ExtractZipFiles(const wxString& zipFile, const wxString& targetDir, const ExtractLimits& limits);
