// Replacing a file as one step, so that a failed or interrupted write never leaves it half done.
#pragma once

#include <wx/string.h>

// Makes target a copy of source. The copy is written to a new file in target's folder, flushed
// to the disk and then renamed over target: at every moment target holds either its old bytes
// or the new ones, whole. An existing target keeps its permissions (a symlink stays one; the
// file it points to is replaced). False, with target untouched and no stray file left, when any
// step fails.
bool ReplaceFileWithCopy(const wxString& source, const wxString& target);
