// What is known of a file on disk, as plain data: taken and compared by persist/project.h
// (StampFile, FileChangedSince), held by the project's context.
#pragma once

#include <wx/string.h>

// What is known of a file on disk, to tell later whether it is still the file it was: its
// identity (device and inode), size and modification time to the nanosecond. A save replaces
// the file by renaming a new one over it, so any other window's or program's save gives it a
// new identity even within the same tick of the clock and at the same size; an edit in place
// changes its time. Not known (known false) when path named no file that could be looked at.
struct FileStamp {
    wxString path;
    bool known = false;
    unsigned long long device = 0, inode = 0, size = 0;
    long long seconds = 0, nanoseconds = 0; // modification time
};
