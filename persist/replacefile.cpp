#include "persist/replacefile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <wx/filename.h>

namespace {

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool CopyAll(int in, int out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!WriteAll(out, buffer, static_cast<size_t>(got)))
            return false;
    }
}

// The permissions the new file should end with: the old file's, or what a newly created file
// gets under the current umask.
mode_t TargetMode(const std::string& target)
{
    struct stat old;
    if (stat(target.c_str(), &old) == 0)
        return old.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool ReplaceFileWithCopy(const wxString& source, const wxString& target)
{
    std::string destination(target.fn_str());
    char resolved[PATH_MAX];
    if (realpath(destination.c_str(), resolved))
        destination = resolved;

    wxString folder = wxFileName(wxString(destination.c_str(), wxConvFile)).GetPath();
    if (folder.empty())
        folder = ".";
    const wxString fullName = wxFileName(wxString(destination.c_str(), wxConvFile)).GetFullName();

    const int in = open(source.fn_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;

    // A hidden name beside the target, unique and created exclusively by mkstemp.
    std::string fresh(wxString(folder + "/." + fullName + "-XXXXXX").fn_str());
    const int out = mkostemp(&fresh[0], O_CLOEXEC);
    if (out < 0) {
        close(in);
        return false;
    }

    bool ok = CopyAll(in, out) && fchmod(out, TargetMode(destination)) == 0 && fsync(out) == 0;
    ok = close(out) == 0 && ok;
    close(in);
    ok = ok && rename(fresh.c_str(), destination.c_str()) == 0;
    if (!ok) {
        unlink(fresh.c_str());
        return false;
    }

    // Make the rename itself durable; the new bytes are already on the disk.
    const int dir = open(wxString(folder).fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
