// Replacing a file as one step, so that a failed or interrupted write never leaves it half done.
//
// Every writer of the program's files goes through ReplacingFile, so they all treat a target
// alike:
// - a symlink is followed (through every link of a chain, a dangling one too): the file it
//   points to is replaced and the link stays a link;
// - a read-only file (no write permission for anyone, or none for this user) is refused with a
//   message, as is a target that is a folder or anything else but a regular file;
// - the new bytes go to a file without a name in the target's folder (O_TMPFILE), or where the
//   file system has none, to a hidden file with a short name of its own (".tolvek-" and six
//   characters), never one made from the target's name, so that a target whose name is as long
//   as the file system allows still saves;
// - only once they are whole on the disk, the file takes the target's place in one rename and
//   keeps the old file's permissions (a new file gets what the umask gives).
#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

// A new version of the file at target, written piece by piece and put in place by Commit.
// Destroyed without Commit, it leaves the target and its folder as they were.
class ReplacingFile
{
public:
    explicit ReplacingFile(const wxString& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False once any step has failed; Error() then says why, in the user's terms.
    bool IsOk() const { return m_error.empty(); }
    const wxString& Error() const { return m_error; }

    // Appends bytes to the new version.
    bool Write(const void* data, size_t size);
    // Appends what is left to read from the descriptor in (a file of our own).
    bool CopyFrom(int in);
    // Marks the new version as failed with message (when none was given before).
    void Fail(const wxString& message);

    // Puts the new version in place; false, with the target untouched and nothing left in its
    // folder, when it or any step before it failed.
    bool Commit();

private:
    void Discard();
    void SetError(const wxString& message);

    wxString m_target;      // as the caller named it, for messages
    std::string m_resolved; // the file that is replaced, links followed
    std::string m_folder;
    std::string m_hidden; // the hidden name, once the new version has one
    int m_fd = -1;
    bool m_unnamed = false;
    unsigned m_mode = 0;
    wxString m_error;
};

// Makes target a copy of source. The copy is written to a new file in target's folder, flushed
// to the disk and then renamed over target: at every moment target holds either its old bytes
// or the new ones, whole. An existing target keeps its permissions (a symlink stays one; the
// file it points to is replaced). False, with target untouched and no stray file left, when any
// step fails; a read-only target is refused. It logs nothing; error, when given, receives the
// message that says why.
bool ReplaceFileWithCopy(const wxString& source, const wxString& target);
bool ReplaceFileWithCopy(const wxString& source, const wxString& target, wxString* error);

// Empty when folder is a safe place for temporary files of ours: a folder (links followed)
// that no other user can replace our files in, that is, owned by this user or by root, and
// either writable by nobody else or with the sticky bit set. Otherwise the message that names
// the folder and says why it is refused.
wxString CheckTemporaryFolder(const wxString& folder);

// Creates a new file in folder with O_CREAT | O_EXCL | O_NOFOLLOW (readable by this user only),
// under a name of prefix and random characters, after CheckTemporaryFolder(folder) passed, and
// removes its name at once: the file lives on only through the returned descriptor, which no
// one else can reach, and goes away with it, whatever ends the program. -1 with *error set when
// it cannot be made.
int CreatePrivateTemporaryFile(const wxString& folder, const wxString& prefix, wxString* error);
