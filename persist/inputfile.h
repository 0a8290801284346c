// What is at a path that the user gives the program to read (Import Image, Open Project, a file
// pasted or dropped, the command line, a recent project, the batch's template and pictures):
// only a regular file that can be read is opened. A named pipe would keep the reader waiting
// for a writer forever, a device such as /dev/zero never ends, and a folder is no file.
#pragma once

#include <string>

#include <wx/strconv.h>
#include <wx/string.h>

enum class InputFileKind { Regular, Missing, Folder, Fifo, Device, Socket, Unreadable };

// The kind of what path names, links followed. Regular only when it is a regular file that this
// process can open for reading; nothing is read from it, and a named pipe is never opened.
InputFileKind InspectInputFile(const wxString& path);

// What is wrong with path as a file to read, in words that follow its name ("is a folder", "is a
// named pipe (FIFO)", "is a device", "is a socket", "does not exist", "cannot be read"); empty for
// a regular file that can be read.
wxString InputFileProblem(InputFileKind kind);
wxString InputFileProblem(const wxString& path);

// The message for path, naming it as the user gave it: "The file '...' does not exist.", "The
// file '...' cannot be read." or "'...' is a named pipe (FIFO): only a regular file can be
// opened."; empty when path can be read.
wxString CheckInputFile(const wxString& path);

// A file name from the bytes the system gave for it (a command-line argument), so that opening
// the name opens those bytes whatever their encoding: conv is the file name conversion of the
// library, which keeps bytes that are not UTF-8 (wx's own reading of the command line drops
// such an argument). False when conv cannot take them; name is then empty.
bool FileNameFromBytes(const char* bytes, wxString& name, const wxMBConv& conv = wxConvFile);

// bytes as text that can be shown: printable ASCII as it is, every other byte as \xHH.
wxString EscapedBytes(const std::string& bytes);
