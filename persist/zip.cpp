#include "persist/zip.h"

#include "persist/replacefile.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace {

// Packs every file under folder into out, as ZipFolder describes.
bool ZipFolderInto(wxOutputStream& file, const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);

    wxZipOutputStream zip(file);

    bool ok = true;
    for (size_t i = 0; i < files.size() && ok; ++i) {
        // Entry names are relative to the folder: no folder part, no leading separator.
        wxString name = files[i].Mid(folder.length());
        while (name.StartsWith("/")) name.erase(0, 1);

        wxFFileInputStream in(files[i], "rb");
        // A PNG is compressed already: deflating it again takes time and saves nothing, so it is
        // stored as it is; everything else is deflated.
        wxZipEntry* entry = new wxZipEntry(name, wxDateTime::Now(), wxInvalidOffset);
        entry->SetMethod(name.Lower().EndsWith(".png") ? wxZIP_METHOD_STORE : wxZIP_METHOD_DEFLATE);
        ok = in.IsOk() && zip.PutNextEntry(entry);
        if (!in.IsOk())
            delete entry;
        if (ok) {
            zip.Write(in);
            ok = in.GetLastError() == wxSTREAM_EOF && zip.IsOk();
        }
    }
    // Close writes the central directory; only then is the archive complete. (An archive without
    // entries cannot be written, so an empty folder fails here too.)
    ok = zip.Close() && ok;
    return ok;
}

} // namespace

bool ZipFolder(wxString zipPath, wxString folder)
{
    if (!wxDirExists(folder))
        return false;
    wxFFileOutputStream file(zipPath, "wb");
    if (!file.IsOk())
        return false;
    bool ok = ZipFolderInto(file, folder);
    ok = file.Close() && ok;
    return ok;
}

bool WriteZipReplacing(const wxString& target, const wxString& stagingFolder, wxString* error)
{
    return WriteZipReplacing(target, stagingFolder, wxFileName::GetTempDir(), error);
}

bool WriteZipReplacing(const wxString& target, const wxString& stagingFolder, const wxString& tempFolder,
                       wxString* error)
{
    wxString message;
    const auto fail = [&](const wxString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!wxDirExists(stagingFolder))
        return fail(wxString::Format("Cannot write \"%s\": its files in the temporary folder '%s' are gone.", target,
                                     tempFolder));

    // The archive lives only as this descriptor: its name is gone as soon as it is made.
    const int fd = CreatePrivateTemporaryFile(tempFolder, "tolvek-save-", &message);
    if (fd < 0)
        return fail(message);
    bool packed;
    {
        wxLogNull quiet;
        wxFile file(fd); // takes the descriptor over and closes it
        {
            wxFileOutputStream out(file);
            packed = ZipFolderInto(out, stagingFolder) && out.IsOk();
        }
        if (!packed)
            return fail(wxString::Format("Cannot write \"%s\": its archive could not be made in the temporary "
                                         "folder '%s'.",
                                         target, tempFolder));
        if (lseek(fd, 0, SEEK_SET) != 0)
            return fail(wxString::Format("Cannot read the temporary archive in '%s' again.", tempFolder));
        ReplacingFile replacement(target);
        replacement.CopyFrom(fd);
        if (!replacement.Commit())
            return fail(replacement.Error());
    }
    return true;
}

namespace {

// Decodes the names of archive entries for the zip reader: UTF-8 as zip tools write it today,
// Latin-1 for the bytes of older tools, so that every name decodes. It keeps the raw bytes of
// each name it decodes, because the reader drops a name's leading "/" and the extraction must
// still see that the entry was stored with an absolute name.
class EntryNameConv : public wxMBConv
{
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        m_raw.emplace_back(src, srcLen == wxNO_LEN ? std::strlen(src) : srcLen);
        return Decode(dst, dstLen, src, srcLen);
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        return wxConvUTF8.FromWChar(dst, dstLen, src, srcLen);
    }
    wxMBConv* Clone() const override { return new EntryNameConv; }

    void Forget() { m_raw.clear(); }

    // True when one of the texts decoded since Forget is an absolute form of the entry name
    // internalName (the zip reader keeps names without their leading "/").
    bool SawAbsoluteForm(const wxString& internalName) const
    {
        for (const std::string& raw : m_raw) {
            if (raw.empty() || raw[0] != '/')
                continue;
            const size_t length = Decode(nullptr, 0, raw.c_str(), wxNO_LEN);
            if (length == wxCONV_FAILED)
                continue;
            wxWCharBuffer wide(length);
            Decode(wide.data(), length, raw.c_str(), wxNO_LEN);
            if (wxZipEntry::GetInternalName(wxString(wide.data()), wxPATH_UNIX) == internalName)
                return true;
        }
        return false;
    }

private:
    static size_t Decode(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen)
    {
        const size_t length = wxConvUTF8.ToWChar(dst, dstLen, src, srcLen);
        return length != wxCONV_FAILED ? length : wxConvISO8859_1.ToWChar(dst, dstLen, src, srcLen);
    }

    mutable std::vector<std::string> m_raw;
};

// The next entry of the archive, or null at its end or on a damaged archive (zip.GetLastError
// tells which). The reader's own messages are held back: the extraction reports in its words.
wxZipEntry* NextEntry(wxZipInputStream& zip, EntryNameConv& names)
{
    wxLogNull quiet;
    names.Forget();
    return zip.GetNextEntry();
}

// An entry name that stays below the target folder: relative, no ".." component, not empty.
bool IsSafeEntryName(const wxZipEntry& entry, const EntryNameConv& names)
{
    const wxString name = entry.GetInternalName();
    if (name.empty() || name.StartsWith("/") || wxFileName(entry.GetName()).IsAbsolute())
        return false;
    if (names.SawAbsoluteForm(name))
        return false;
    // A NUL ends a name where the file system reads it: "..<NUL>x/up" would pass as the component
    // "..<NUL>x" and then be created as "../up", outside the target.
    if (name.find(wxUniChar(0)) != wxString::npos)
        return false;
    for (const wxString& component : wxSplit(name, '/', '\0'))
        if (component == ".." || std::string(component.fn_str()) == "..")
            return false;
    return true;
}

// Closes a descriptor when it goes out of scope.
struct FileDescriptor {
    int fd;
    explicit FileDescriptor(int value = -1) : fd(value) { }
    ~FileDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    void Reset(int value)
    {
        if (fd >= 0)
            close(fd);
        fd = value;
    }
};

// Walks from the folder open as `root` down through the folders of `components` (making those
// that are missing, readable by this user only) and leaves `walked` holding the last one open.
// A component that exists as a symlink or as anything but a folder stops the walk: nothing is
// ever written through a link planted below the target folder.
//
// Every folder the walk makes among the first `counted` components takes one from *allowance
// (when given); a folder that would take it below zero is removed again, *exhausted is set and
// the walk fails.
bool OpenFolders(int root, const std::vector<std::string>& components, FileDescriptor& walked,
                 std::uint64_t* allowance = nullptr, size_t counted = 0, bool* exhausted = nullptr)
{
    walked.Reset(dup(root));
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        if (walked.fd < 0)
            return false;
        if (mkdirat(walked.fd, component.c_str(), 0700) == 0) {
            if (allowance && i < counted) {
                if (*allowance == 0) {
                    unlinkat(walked.fd, component.c_str(), AT_REMOVEDIR);
                    if (exhausted)
                        *exhausted = true;
                    return false;
                }
                --*allowance;
            }
        } else if (errno != EEXIST) {
            return false;
        }
        walked.Reset(openat(walked.fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return walked.fd >= 0;
}

std::vector<std::string> PathComponents(const wxString& internalName)
{
    std::vector<std::string> components;
    for (const wxString& part : wxSplit(internalName, '/', '\0'))
        if (!part.empty() && part != ".")
            components.emplace_back(part.fn_str());
    return components;
}

enum class Unpacked { Done, CannotCreate, CannotRead, TooLarge, TooManyEntries, NoRoom };

// Creates the entry's file below root (replacing an existing regular file, never following a
// link) and copies the entry's data into it. A file that could not be completed is removed, so
// that a reader never takes a truncated file for the project's. budget is what the archive may
// still unpack, in bytes; an entry that would pass it is stopped before its data is written.
Unpacked UnpackFile(wxZipInputStream& zip, int root, const wxString& internalName, std::uint64_t& budget,
                    std::uint64_t& entriesLeft)
{
    std::vector<std::string> components = PathComponents(internalName);
    if (components.empty())
        return Unpacked::CannotCreate;
    const std::string fileName = components.back();
    components.pop_back();

    FileDescriptor folder;
    bool exhausted = false;
    if (!OpenFolders(root, components, folder, &entriesLeft, components.size(), &exhausted))
        return exhausted ? Unpacked::TooManyEntries : Unpacked::CannotCreate;

    // O_NONBLOCK keeps a planted FIFO from blocking the open; only a regular file is accepted.
    FileDescriptor out(
        openat(folder.fd, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat info;
    if (out.fd < 0 || fstat(out.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Unpacked::CannotCreate;
    fcntl(out.fd, F_SETFL, fcntl(out.fd, F_GETFL) & ~O_NONBLOCK);

    Unpacked result = Unpacked::Done;
    {
        wxLogNull quiet;
        char buffer[65536];
        while (result == Unpacked::Done) {
            const size_t got = zip.Read(buffer, sizeof buffer).LastRead();
            if (got == 0) {
                // The reader ends an entry with EOF only when its size and checksum matched.
                if (zip.GetLastError() != wxSTREAM_EOF)
                    result = Unpacked::CannotRead;
                break;
            }
            if (got > budget) {
                result = Unpacked::TooLarge;
                break;
            }
            budget -= got;
            size_t done = 0;
            while (done < got) {
                const ssize_t written = write(out.fd, buffer + done, got - done);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0) {
                    result =
                        written < 0 && (errno == ENOSPC || errno == EDQUOT) ? Unpacked::NoRoom : Unpacked::CannotCreate;
                    break;
                }
                done += static_cast<size_t>(written);
            }
        }
    }
    const int closed = close(out.fd);
    out.fd = -1;
    if (closed != 0 && result == Unpacked::Done)
        result = errno == ENOSPC || errno == EDQUOT ? Unpacked::NoRoom : Unpacked::CannotCreate;
    if (result != Unpacked::Done)
        unlinkat(folder.fd, fileName.c_str(), 0);
    return result;
}

} // namespace

// A size in the user's terms: megabytes, or bytes below one.
static wxString SizeText(std::uint64_t bytes)
{
    if (bytes < 1000000)
        return wxString::Format("%llu bytes", static_cast<unsigned long long>(bytes));
    return wxString::Format("%llu MB", static_cast<unsigned long long>(bytes / 1000000));
}

namespace {

// What every entry of the archive unpacks to, as its headers say.
std::uint64_t UnpackedBytes(const wxString& zipFile)
{
    wxLogNull quiet;
    wxFFileInputStream file(zipFile);
    if (!file.IsOk())
        return 0;
    wxZipInputStream zip(file);
    std::uint64_t total = 0;
    while (wxZipEntry* entry = zip.GetNextEntry()) {
        if (entry->GetSize() > 0)
            total += std::uint64_t(entry->GetSize());
        delete entry;
    }
    return total;
}

std::uint64_t FreeBytes(const wxString& folder)
{
    wxLogNull quiet;
    wxLongLong free;
    return wxGetDiskSpace(folder, nullptr, &free) && free >= 0 ? std::uint64_t(free.GetValue()) : 0;
}

} // namespace

bool ExtractZipFiles(const wxString& zipFile, const wxString& targetDir)
{
    return ExtractZipFiles(zipFile, targetDir, DefaultExtractLimits(targetDir));
}

bool ExtractZipFiles(const wxString& zipFile, const wxString& targetDir, const ExtractLimits& limits)
{
    const wxString cannotOpen = "Can not open file '" + zipFile + "'.";

    std::unique_ptr<wxFFileInputStream> file;
    {
        wxLogNull quiet;
        if (wxFileExists(zipFile))
            file.reset(new wxFFileInputStream(zipFile, "rb"));
    }
    if (!file || !file->IsOk()) {
        wxLogError("%s", cannotOpen);
        return false;
    }

    if (!wxDirExists(targetDir))
        wxFileName::Mkdir(targetDir, 0700, wxPATH_MKDIR_FULL);
    // Every entry is created relative to this descriptor, so nothing below it is taken by name
    // from the file system again, and no link in it is followed.
    FileDescriptor root(open(targetDir.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    EntryNameConv names;
    wxZipInputStream zip(*file, names);
    std::unique_ptr<wxZipEntry> entry;
    std::uint64_t budget = limits.maxBytes;
    // What may still be made: every entry takes one, and so does every folder an entry's name
    // makes on its way down.
    std::uint64_t entriesLeft = limits.maxEntries;
    std::uint64_t nameBytes = 0;
    std::set<wxString> seen;
    const auto noRoom = [&] {
        wxLogError("%s", wxString::Format("There is not enough room in the temporary folder '%s' to open '%s': it "
                                          "needs %s, and %s are free.",
                                          wxFileName(targetDir).GetPath(), zipFile, SizeText(UnpackedBytes(zipFile)),
                                          SizeText(FreeBytes(targetDir))));
    };
    auto tooManyEntries = [&]() {
        wxLogError("%s", wxString::Format("Unpacking '%s' stopped: the archive holds more than %llu entries, "
                                          "far more than a project has.",
                                          zipFile, static_cast<unsigned long long>(limits.maxEntries)));
        return false;
    };
    // Named as the archive holds it, with the archive the user chose: the staging folder it was
    // to go to is nobody's business.
    const auto cannotCreate = [&] {
        const wxString name = entry->GetName();
        if (name.empty())
            wxLogError("%s", "Can not create a file from '" + zipFile + "': one of its entries has no usable name.");
        else
            wxLogError("%s", "Can not create file '" + name + "' from '" + zipFile + "'.");
    };
    while (entry.reset(NextEntry(zip, names)), entry) {

        // A project has three entries; an archive with thousands is a flood, stopped here.
        if (entriesLeft == 0)
            return tooManyEntries();
        --entriesLeft;

        // Names cost memory and folders cost inodes, whatever their data: both are bounded.
        nameBytes += std::strlen(entry->GetInternalName().utf8_str());
        if (nameBytes > limits.maxNameBytes) {
            wxLogError("%s", wxString::Format("Unpacking '%s' stopped: the names of its entries are longer than "
                                              "%s together, far more than a project has.",
                                              zipFile, SizeText(limits.maxNameBytes)));
            return false;
        }

        if (!IsSafeEntryName(*entry, names) || root.fd < 0) {
            cannotCreate();
            return false;
        }

        const std::vector<std::string> components = PathComponents(entry->GetInternalName());
        const std::uint64_t depth = components.empty() ? 0 : components.size() - (entry->IsDir() ? 0 : 1);
        if (depth > limits.maxDepth) {
            wxLogError("%s",
                       wxString::Format("Unpacking '%s' stopped at '%s': its folders go more than %llu deep, "
                                        "far deeper than a project's.",
                                        zipFile, entry->GetName(), static_cast<unsigned long long>(limits.maxDepth)));
            return false;
        }

        // Two entries of one name leave it to chance which one a reader gets: the archive is
        // damaged, whichever was meant.
        if (!seen.insert(entry->GetInternalName()).second) {
            wxLogError(
                "%s", wxString::Format("The archive '%s' is damaged: it holds '%s' twice.", zipFile, entry->GetName()));
            return false;
        }

        if (entry->IsDir()) {
            // The entry's own folder was counted with the entry; the ones above it count here.
            FileDescriptor folder;
            bool exhausted = false;
            const size_t above = components.empty() ? 0 : components.size() - 1;
            if (!OpenFolders(root.fd, components, folder, &entriesLeft, above, &exhausted)) {
                if (exhausted)
                    return tooManyEntries();
                cannotCreate();
                return false;
            }
            continue;
        }

        if (!zip.CanRead()) {
            wxLogError("%s", "Can not read zip entry '" + entry->GetName() + "'.");
            return false;
        }

        switch (UnpackFile(zip, root.fd, entry->GetInternalName(), budget, entriesLeft)) {
        case Unpacked::Done:
            break;
        case Unpacked::TooManyEntries:
            return tooManyEntries();
        case Unpacked::CannotCreate:
            cannotCreate();
            return false;
        case Unpacked::CannotRead:
            wxLogError("%s", "Can not read zip entry '" + entry->GetName() + "'.");
            return false;
        case Unpacked::NoRoom:
            noRoom();
            return false;
        case Unpacked::TooLarge:
            // The bound was the free space, not what a project may hold: the folder is too full.
            if (limits.roomBytes > 0 && limits.maxBytes < limits.projectBytes) {
                noRoom();
                return false;
            }
            wxLogError("%s", wxString::Format("Unpacking '%s' stopped at '%s': the archive unpacks to more than %s, "
                                              "more than a project holds or the temporary folder has room for.",
                                              zipFile, entry->GetName(), SizeText(limits.maxBytes)));
            return false;
        }
    }

    // The loop ends at the archive's end (EOF) or because the archive is damaged or is no zip
    // archive at all: an empty file, a truncated one, anything else.
    if (zip.GetLastError() != wxSTREAM_EOF) {
        wxLogError("%s", cannotOpen);
        return false;
    }
    return true;
}
