#include "persist/staging.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <wx/wxcrt.h>

#include "core/numbers.h"

namespace {

// Both forms have a billion names, so that taking every name in advance would need a billion
// inodes of someone else's.
constexpr std::uint64_t kNames = 1000000000;

// The staging folders this process made, by path and inode, so that an ending process can remove
// those still there. Entries whose folder is gone are dropped at the next creation, which keeps
// the list as short as the folders in use.
struct MadeFolder {
    std::string path;
    dev_t device;
    ino_t inode;
};
struct MadeFolders {
    std::mutex mutex;
    std::vector<MadeFolder> list;
    bool closed = false; // set by RemoveOwnStagingFolders: no folder is made any more
};
// Never destroyed: a signal that comes while the process exits still finds the list.
MadeFolders& Made()
{
    static MadeFolders* const made = new MadeFolders;
    return *made;
}

bool StillOurs(const MadeFolder& folder)
{
    struct stat st;
    return lstat(folder.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == folder.device &&
           st.st_ino == folder.inode;
}

// Made and listed under the lock, so that RemoveOwnStagingFolders sees every folder made.
bool MakeListedFolder(const std::string& path)
{
    MadeFolders& made = Made();
    std::lock_guard<std::mutex> lock(made.mutex);
    if (made.closed) {
        errno = EPERM;
        return false;
    }
    made.list.erase(
        std::remove_if(made.list.begin(), made.list.end(), [](const MadeFolder& folder) { return !StillOurs(folder); }),
        made.list.end());
    if (mkdir(path.c_str(), 0700) != 0)
        return false;
    // A folder that an ending process could not find is not made at all: nothing throws out of
    // the lock.
    struct stat st;
    bool listed = false;
    if (lstat(path.c_str(), &st) == 0) {
        try {
            made.list.push_back({path, st.st_dev, st.st_ino});
            listed = true;
        } catch (const std::bad_alloc&) { }
    }
    if (!listed) {
        rmdir(path.c_str());
        errno = ENOMEM;
    }
    return listed;
}

// Removes name below the folder open as parent, with everything in it when it is a folder;
// links are removed as links.
void RemoveTree(int parent, const char* name)
{
    if (unlinkat(parent, name, 0) == 0 || (errno != EISDIR && errno != EPERM))
        return;
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (DIR* dir = fdopendir(fd)) {
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        for (const std::string& inner : names) RemoveTree(dirfd(dir), inner.c_str());
        closedir(dir);
    } else {
        close(fd);
    }
    unlinkat(parent, name, AT_REMOVEDIR);
}

// The temporary folder is shared with every other user of the machine. Testing whether a name
// is free and creating it afterwards would let someone else create that folder (or a symlink of
// that name) in between and receive our files; mkdir in one step, private to this user, either
// makes a folder that is ours or fails with EEXIST, and then another name is drawn.
wxString CreateStagingFolder(const wxString& tempDir, const wxString& prefix, std::uint64_t step,
                             const std::function<std::uint64_t()>& draw)
{
    for (int attempt = 0; attempt < kStagingDraws; ++attempt) {
        const std::uint64_t number = draw() % kNames * step;
        const wxString path = tempDir + "/" + prefix + FormatNumber(static_cast<double>(number), 0);
        if (MakeListedFolder(std::string(path.fn_str())))
            return path;
        if (errno != EEXIST)
            return wxString();
    }
    return wxString();
}

} // namespace

std::uint64_t DrawRandomNumber()
{
    std::uint64_t value = 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // A kernel without getrandom: the library's device, read afresh at each draw.
            std::random_device device;
            return (std::uint64_t(device()) << 32) ^ device();
        }
    }
    return value;
}

wxString CreateWriteStagingFolder(const wxString& tempDir, const std::function<std::uint64_t()>& draw)
{
    const wxString folder = CreateStagingFolder(tempDir, "test", 1000, draw);
    return folder.empty() ? folder : folder + "/";
}

wxString CreateReadStagingFolder(const wxString& tempDir, const std::function<std::uint64_t()>& draw)
{
    return CreateStagingFolder(tempDir, "Temp", 1, draw);
}

wxString CreateWriteStagingFolder(const wxString& tempDir)
{
    return CreateWriteStagingFolder(tempDir, DrawRandomNumber);
}

wxString CreateReadStagingFolder(const wxString& tempDir)
{
    return CreateReadStagingFolder(tempDir, DrawRandomNumber);
}

wxString NameStagingPaths(const wxString& message, const wxString& tempDir, const wxString& project)
{
    wxString base = tempDir;
    while (base.length() > 1 && base.EndsWith("/")) base.RemoveLast();
    base += "/";
    const size_t length = message.length();
    wxString out;
    size_t from = 0;
    for (size_t at; (at = message.find(base, from)) != wxString::npos;) {
        const size_t name = at + base.length();
        size_t digits = name + 4;
        while (digits < length && wxIsdigit(message[digits])) ++digits;
        const wxString prefix = message.Mid(name, 4);
        if ((prefix != "Temp" && prefix != "test") || digits == name + 4 ||
            (digits < length && message[digits] != '/' && message[digits] != '\'' && message[digits] != '"' &&
             !wxIsspace(message[digits]) && !wxIspunct(message[digits]))) {
            out += message.Mid(from, name - from);
            from = name;
            continue;
        }
        const wxUniChar quote = at > 0 ? message[at - 1] : wxUniChar(' ');
        const bool quoted = quote == '\'' || quote == '"';
        size_t end = digits;
        while (end < length && (quoted ? message[end] != quote : !wxIsspace(message[end]))) ++end;
        if (!quoted)
            while (end > digits && wxString(".:,;").find(message[end - 1]) != wxString::npos) --end;
        wxString entry = message.Mid(digits, end - digits);
        while (entry.StartsWith("/")) entry.Remove(0, 1);
        out += message.Mid(from, at - from);
        if (entry.empty())
            out += project;
        else if (quoted)
            out += entry + quote + " in " + quote + project;
        else
            out += entry + " in " + project;
        from = end;
    }
    return out + message.Mid(from);
}

int RemoveOwnStagingFolders()
{
    MadeFolders& made = Made();
    std::lock_guard<std::mutex> lock(made.mutex);
    made.closed = true;
    int removed = 0;
    for (const MadeFolder& folder : made.list) {
        if (!StillOurs(folder))
            continue;
        // A thread still writing may put a file in between the sweep and the folder's removal:
        // a few sweeps, then the folder is left.
        for (int sweep = 0; sweep < 8 && StillOurs(folder); ++sweep) RemoveTree(AT_FDCWD, folder.path.c_str());
        removed += !StillOurs(folder);
    }
    made.list.clear();
    return removed;
}

namespace {

// The name a file being saved takes for a moment before it replaces its target: ".tolvek-"
// and six letters or digits.
bool IsHiddenWriteName(const std::string& name)
{
    const std::string prefix = ".tolvek-";
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", prefix.size()) ==
               std::string::npos;
}

bool IsStagingName(const std::string& name)
{
    for (const char* prefix : {"Temp", "test"}) {
        const size_t n = std::strlen(prefix);
        if (name.size() > n && name.compare(0, n, prefix) == 0 &&
            name.find_first_not_of("0123456789", n) == std::string::npos)
            return true;
    }
    return false;
}

} // namespace

int RemoveStagingLeftovers(const wxString& tempDir)
{
    const std::string base = tempDir.ToStdString();
    DIR* dir = opendir(base.c_str());
    if (!dir)
        return 0;
    const time_t now = time(nullptr);
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (IsHiddenWriteName(name)) {
            // A file a save named here and a kill left before it took the target's place.
            struct stat file;
            const std::string path = base + "/" + name;
            if (lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == geteuid() &&
                now - file.st_mtime >= 600 && unlink(path.c_str()) == 0)
                ++removed;
            continue;
        }
        if (!IsStagingName(name))
            continue;
        const std::string path = base + "/" + name;
        struct stat folder;
        if (lstat(path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != geteuid() ||
            now - folder.st_mtime < 600)
            continue;
        // Only the project's entries, as plain files of this user.
        DIR* inner = opendir(path.c_str());
        if (!inner)
            continue;
        std::vector<std::string> files;
        bool ours = true;
        while (dirent* item = readdir(inner)) {
            const std::string file = item->d_name;
            if (file == "." || file == "..")
                continue;
            struct stat st;
            const std::string full = path + "/" + file;
            if ((file != "data.txt" && file != "calib.txt" && file != "calibex.txt" && file != "image.png") ||
                lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
                ours = false;
                break;
            }
            files.push_back(full);
        }
        closedir(inner);
        if (!ours)
            continue;
        for (const std::string& file : files) unlink(file.c_str());
        if (rmdir(path.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

StagingPathsLog::StagingPathsLog(const wxString& tempDir, const wxString& project)
    : m_previous(wxLog::GetActiveTarget()), m_tempDir(tempDir), m_project(project)
{
    wxLog::SetActiveTarget(this);
}

StagingPathsLog::~StagingPathsLog()
{
    wxLog::SetActiveTarget(m_previous);
}

void StagingPathsLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
{
    if (m_previous)
        m_previous->LogRecord(level, NameStagingPaths(message, m_tempDir, m_project), info);
}
