// Staging folders: the fresh folders in the system's temporary folder where a save writes the
// project's files before packing them, and where an open unpacks an archive before reading it.
//
// Their numbers are drawn from the system's random source (getrandom) at every call, so they
// differ from run to run and between processes, and the range is far too wide for anyone to
// take every name in advance. A name that is taken, by anything (a folder, a file, a link), is
// never used: another number is drawn, up to kStagingDraws times.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/log.h>
#include <wx/string.h>

// How many numbers a creation draws before it gives up.
constexpr int kStagingDraws = 1000;

// Creates a new folder tempDir + "/test" + N, N a multiple of 1000 from 0 to 999999999000, and
// returns its path with a closing "/" (the form ZipFolder wants). Empty when none could be made.
wxString CreateWriteStagingFolder(const wxString& tempDir);

// Creates a new folder tempDir + "/Temp" + M, M from 0 to 999999999, and returns its path
// without a closing separator. Empty when none could be made.
wxString CreateReadStagingFolder(const wxString& tempDir);

// The same with the numbers taken from draw instead of the system's random source (each call
// gives one, any value; it is brought into the form's range), for tests.
wxString CreateWriteStagingFolder(const wxString& tempDir, const std::function<std::uint64_t()>& draw);
wxString CreateReadStagingFolder(const wxString& tempDir, const std::function<std::uint64_t()>& draw);

// A number from the system's random source (getrandom, /dev/urandom where it is missing).
std::uint64_t DrawRandomNumber();

// message with every path into a staging folder below tempDir (as the forms above name them)
// told as the user knows it: "'/tmp/Temp12/image.png'" becomes "'image.png' in 'chart.tdp'",
// project being the project's file, and the folder alone becomes the project. A path in ' or "
// quotes ends at the closing quote, one without at a space (a closing '.', ':', ',' or ';'
// stays outside). For the messages of the library and the text files, which name the file they
// were given.
wxString NameStagingPaths(const wxString& message, const wxString& tempDir, const wxString& project);

// While it lives, every message logged passes through NameStagingPaths on its way to the log
// target in force before, so that what a reader or writer of the project's entries reports names
// the project, not the staging folder it works in.
class StagingPathsLog : public wxLog
{
public:
    StagingPathsLog(const wxString& tempDir, const wxString& project);
    ~StagingPathsLog() override;
    StagingPathsLog(const StagingPathsLog&) = delete;
    StagingPathsLog& operator=(const StagingPathsLog&) = delete;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
    wxString m_tempDir;
    wxString m_project;
};

// Removes, with everything in them, the staging folders this process made that are still there
// (the very folders: one that was removed and whose name was taken again is not touched), and
// makes every later CreateReadStagingFolder and CreateWriteStagingFolder fail: for a process
// that is ending (a signal, a fatal error), while other threads may still be working in them.
// Links inside are removed, never followed. Returns how many folders were removed.
int RemoveOwnStagingFolders();

// Removes the staging folders that runs which were killed left below tempDir: folders named as
// CreateReadStagingFolder and CreateWriteStagingFolder name them, of this user, not changed for
// ten minutes (a folder in use by a running copy of the program is newer), holding nothing but
// the project's own entries. Anything else is left alone. Returns how many were removed.
int RemoveStagingLeftovers(const wxString& tempDir);
