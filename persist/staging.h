// Staging folders: the fresh folders in the system's temporary folder where a save writes the
// project's files before packing them, and where an open unpacks an archive before reading it.
#pragma once

#include <wx/string.h>

// Creates a new folder tempDir + "/test" + N, N a multiple of 1000 from 0 to 32767000, and
// returns its path with a closing "/" (the form ZipFolder wants). Empty when none could be made.
wxString CreateWriteStagingFolder(const wxString& tempDir);

// Creates a new folder tempDir + "/Temp" + M, M from 0 to 9999, and returns its path without a
// closing separator. Empty when none could be made.
wxString CreateReadStagingFolder(const wxString& tempDir);
