// The name a save dialog's answer is written to.
#pragma once

#include <wx/string.h>

// path with "." + extension added when its file name has no extension of its own.
wxString WithDefaultExtension(const wxString& path, const wxString& extension);

// Whether the file at path may be written: true when path is the name the user typed (the
// dialog has asked about replacing it) or when no file is there; otherwise the user is asked
// whether to replace it.
bool MayReplaceFile(const wxString& path, const wxString& typed);
