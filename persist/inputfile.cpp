#include "persist/inputfile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

InputFileKind InspectInputFile(const wxString& path)
{
    const wxCharBuffer native = path.fn_str();
    if (path.empty() || !native.data() || !*native.data())
        return InputFileKind::Missing;
    struct stat info;
    if (stat(native.data(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? InputFileKind::Missing : InputFileKind::Unreadable;
    if (S_ISDIR(info.st_mode))
        return InputFileKind::Folder;
    if (S_ISFIFO(info.st_mode))
        return InputFileKind::Fifo;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return InputFileKind::Device;
    if (S_ISSOCK(info.st_mode))
        return InputFileKind::Socket;
    if (!S_ISREG(info.st_mode))
        return InputFileKind::Unreadable;
    // Opened as the loaders will open it, with this process's rights. O_NONBLOCK keeps the open
    // from waiting should the file have become a pipe since the stat.
    const int fd = open(native.data(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return InputFileKind::Unreadable;
    struct stat opened;
    const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    close(fd);
    return regular ? InputFileKind::Regular : InputFileKind::Unreadable;
}

wxString InputFileProblem(InputFileKind kind)
{
    switch (kind) {
    case InputFileKind::Regular:
        return wxString();
    case InputFileKind::Missing:
        return "does not exist";
    case InputFileKind::Folder:
        return "is a folder";
    case InputFileKind::Fifo:
        return "is a named pipe (FIFO)";
    case InputFileKind::Device:
        return "is a device";
    case InputFileKind::Socket:
        return "is a socket";
    case InputFileKind::Unreadable:
        break;
    }
    return "cannot be read";
}

wxString InputFileProblem(const wxString& path)
{
    return InputFileProblem(InspectInputFile(path));
}

wxString CheckInputFile(const wxString& path)
{
    const InputFileKind kind = InspectInputFile(path);
    switch (kind) {
    case InputFileKind::Regular:
        return wxString();
    case InputFileKind::Missing:
    case InputFileKind::Unreadable:
        return wxString::Format("The file '%s' %s.", path, InputFileProblem(kind));
    default:
        return wxString::Format("'%s' %s: only a regular file can be opened.", path, InputFileProblem(kind));
    }
}

bool FileNameFromBytes(const char* bytes, wxString& name, const wxMBConv& conv)
{
    name = wxString(bytes, conv);
    // A conversion that fails gives an empty string; only an empty argument may be empty.
    return !name.empty() || !*bytes;
}

wxString EscapedBytes(const std::string& bytes)
{
    wxString shown;
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\')
            shown += wxUniChar(c);
        else
            shown += wxString::Format("\\x%02X", c);
    }
    return shown;
}
