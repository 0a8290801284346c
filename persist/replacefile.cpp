#include "persist/replacefile.h"

#include <wx/filename.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "persist/staging.h"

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

wxString SystemText(int error)
{
    return wxString(std::strerror(error), wxConvLocal);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that path stands for once every symlink on its end is followed, dangling or not.
// False after 40 links (a loop) or when a link cannot be read.
bool FollowLinks(std::string& path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), &link[0], link.size());
        if (length <= 0 || static_cast<size_t>(length) >= link.size())
            return false;
        link.resize(static_cast<size_t>(length));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return false;
}

// Six random characters of a portable file name.
std::string RandomLetters()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t number = DrawRandomNumber();
    std::string text;
    for (int i = 0; i < 6; ++i) {
        text += letters[number % (sizeof letters - 1)];
        number /= sizeof letters - 1;
    }
    return text;
}

// The hidden short name beside the target: the target's own name may already be as long as the
// file system allows.
std::string HiddenName(const std::string& folder)
{
    return folder + "/.tolvek-" + RandomLetters();
}

} // namespace

ReplacingFile::ReplacingFile(const wxString& target) : m_target(target)
{
    m_resolved = std::string(target.fn_str());
    if (m_resolved.empty()) {
        SetError("Cannot write a file without a name.");
        return;
    }
    if (!FollowLinks(m_resolved)) {
        SetError(wxString::Format("Cannot write \"%s\": its links do not lead to a file.", target));
        return;
    }
    m_folder = FolderOf(m_resolved);

    struct stat old;
    if (stat(m_resolved.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            SetError(wxString::Format("Cannot write \"%s\": it is not a file.", target));
            return;
        }
        // Permission bits say the file is not to be changed, whoever we are (root may write
        // any file, but a read-only one is the user's own choice).
        if ((old.st_mode & 0222) == 0 || access(m_resolved.c_str(), W_OK) != 0) {
            SetError(wxString::Format("Cannot write \"%s\": the file is read-only.", target));
            return;
        }
        m_mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        m_mode = 0666 & ~mask;
    }

    // A file without a name first: a write killed half way leaves nothing behind.
    m_fd = open(m_folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    m_unnamed = m_fd >= 0;
    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        const std::string name = HiddenName(m_folder);
        m_fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            m_hidden = name;
        else if (errno != EEXIST)
            break;
    }
    if (m_fd < 0)
        SetError(wxString::Format("Cannot write \"%s\": %s.", target, SystemText(errno)));
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

void ReplacingFile::SetError(const wxString& message)
{
    if (m_error.empty())
        m_error = message;
}

void ReplacingFile::Fail(const wxString& message)
{
    SetError(message);
}

bool ReplacingFile::Write(const void* data, size_t size)
{
    if (!IsOk())
        return false;
    if (!WriteAll(m_fd, static_cast<const char*>(data), size))
        SetError(wxString::Format("Cannot write \"%s\": %s.", m_target, SystemText(errno)));
    return IsOk();
}

bool ReplacingFile::CopyFrom(int in)
{
    char buffer[65536];
    while (IsOk()) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            SetError(wxString::Format("Cannot write \"%s\": %s.", m_target, SystemText(errno)));
            return false;
        }
        Write(buffer, static_cast<size_t>(got));
    }
    return false;
}

bool ReplacingFile::Commit()
{
    if (IsOk() && (fchmod(m_fd, m_mode) != 0 || fsync(m_fd) != 0))
        SetError(wxString::Format("Cannot write \"%s\": %s.", m_target, SystemText(errno)));
    // The unnamed file gets its hidden name only now that it is whole.
    if (IsOk() && m_unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        // The name is given in the temporary folder where it lies on the same file system, else
        // beside the target: a program killed between the link and the rename then leaves
        // nothing in the user's folder (the next start clears the temporary folder of it).
        const std::string temp(wxFileName::GetTempDir().fn_str());
        for (const std::string& folder : {temp, m_folder}) {
            for (int attempt = 0; attempt < 100 && m_hidden.empty(); ++attempt) {
                const std::string name = HiddenName(folder);
                if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    m_hidden = name;
                else if (errno != EEXIST)
                    break;
            }
            if (!m_hidden.empty() || folder.empty())
                break;
        }
        if (m_hidden.empty())
            SetError(wxString::Format("Cannot write \"%s\": %s.", m_target, SystemText(errno)));
    }
    // The rename follows the link at once, so that the hidden name lives only between two
    // system calls: a program killed in between is all that leaves it behind.
    if (IsOk() && rename(m_hidden.c_str(), m_resolved.c_str()) != 0)
        SetError(wxString::Format("Cannot write \"%s\": %s.", m_target, SystemText(errno)));
    if (m_fd >= 0) {
        if (close(m_fd) != 0)
            SetError(wxString::Format("Cannot write \"%s\": %s.", m_target, SystemText(errno)));
        m_fd = -1;
    }
    if (!IsOk()) {
        Discard();
        return false;
    }
    m_hidden.clear();
    // Make the rename itself durable; the new bytes are already on the disk.
    const int dir = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void ReplacingFile::Discard()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_hidden.empty()) {
        unlink(m_hidden.c_str());
        m_hidden.clear();
    }
    SetError("The file was not written.");
}

bool ReplaceFileWithCopy(const wxString& source, const wxString& target)
{
    return ReplaceFileWithCopy(source, target, nullptr);
}

bool ReplaceFileWithCopy(const wxString& source, const wxString& target, wxString* error)
{
    const int in = open(source.fn_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (error)
            *error = wxString::Format("Cannot read \"%s\": %s.", source, SystemText(errno));
        return false;
    }
    ReplacingFile out(target);
    out.CopyFrom(in);
    close(in);
    const bool ok = out.Commit();
    if (!ok && error)
        *error = out.Error();
    return ok;
}

wxString CheckTemporaryFolder(const wxString& folder)
{
    struct stat info;
    if (stat(folder.fn_str(), &info) != 0)
        return wxString::Format("The temporary folder '%s' cannot be used: %s.", folder, SystemText(errno));
    if (!S_ISDIR(info.st_mode))
        return wxString::Format("The temporary folder '%s' cannot be used: it is not a folder.", folder);
    if (info.st_uid != geteuid() && info.st_uid != 0)
        return wxString::Format("The temporary folder '%s' cannot be used: it belongs to another user.", folder);
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
        return wxString::Format("The temporary folder '%s' cannot be used: other users can write to it and "
                                "it lacks the sticky bit, so they could replace the files made in it.",
                                folder);
    return wxString();
}

int CreatePrivateTemporaryFile(const wxString& folder, const wxString& prefix, wxString* error)
{
    const wxString refusal = CheckTemporaryFolder(folder);
    if (!refusal.empty()) {
        if (error)
            *error = refusal;
        return -1;
    }
    const std::string base = std::string(folder.fn_str()) + "/" + std::string(prefix.fn_str());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = base + RandomLetters();
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Only the descriptor is kept: nothing can be swapped in under the name.
            unlink(name.c_str());
            return fd;
        }
        if (errno != EEXIST) {
            if (error)
                *error = wxString::Format("Cannot make a temporary file in '%s': %s.", folder, SystemText(errno));
            return -1;
        }
    }
    if (error)
        *error = wxString::Format("Cannot make a temporary file in '%s': every name tried was taken.", folder);
    return -1;
}
