#include "persist/replacefile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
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

// Gives the unnamed file fd the name pattern (ending in XXXXXX) with those six characters made
// unique, and stores the name in pattern.
bool NameUnnamedFile(int fd, std::string& pattern)
{
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = pattern;
        for (size_t i = name.size() - 6; i < name.size(); ++i)
            name[i] = letters[random() % (sizeof letters - 1)];
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            pattern = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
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

    // The copy is written into a file without a name in the target's folder (O_TMPFILE), so that a
    // save killed while it copies leaves nothing behind. Only once the copy is whole on the disk
    // does it get a hidden name beside the target, which the rename then takes away. Where the
    // file system has no unnamed files, the hidden file is made by mkstemp from the start.
    std::string fresh(wxString(folder + "/." + fullName + "-XXXXXX").fn_str());
    int out = open(wxString(folder).fn_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = out >= 0;
    if (!unnamed)
        out = mkostemp(&fresh[0], O_CLOEXEC);
    if (out < 0) {
        close(in);
        return false;
    }
    bool named = !unnamed;

    bool ok = CopyAll(in, out) && fchmod(out, TargetMode(destination)) == 0 && fsync(out) == 0;
    if (ok && unnamed)
        ok = named = NameUnnamedFile(out, fresh);
    ok = close(out) == 0 && ok;
    close(in);
    ok = ok && rename(fresh.c_str(), destination.c_str()) == 0;
    if (!ok) {
        if (named)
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
