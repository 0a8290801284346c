/*
 * Checks the settings file before it is loaded and clears the path when the file is over the byte
 * or line limit or is no regular file. The size is tested first, so lines are counted only in a
 * file within the byte limit. An empty result means nothing was touched; otherwise the text tells
 * the user what was found and what became of the file.
 */
#include "persist/userconfig.h"

#include "persist/inputfile.h"

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The number of lines in the first limit + 1 bytes of the file, or limit + 1 when it holds more.
std::uint64_t CountLines(int fd, std::uint64_t bytesLimit)
{
    std::vector<char> block(64 * 1024);
    std::uint64_t lines = 0, read = 0;
    bool open = false; // the last line read has no end yet
    // Bounds the work even if the file grows after fstat: reading ends at most one block past
    // bytesLimit.
    while (read <= bytesLimit) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got <= 0)
            break;
        read += static_cast<std::uint64_t>(got);
        for (ssize_t i = 0; i < got; ++i)
            if (block[i] == '\n')
                ++lines;
        open = block[got - 1] != '\n';
    }
    // An unended last line counts too: "a\nb" gives 2, "a\n" gives 1, an empty file 0.
    return lines + (open ? 1 : 0);
}

wxString Size(std::uint64_t bytes)
{
    return bytes >= (std::uint64_t(1) << 20)
               ? wxString::Format("%.1f MB", bytes / 1048576.0)
               : wxString::Format("%llu KB", static_cast<unsigned long long>(bytes >> 10));
}

} // namespace

wxString SetAsideOversizedConfig(const wxString& path, bool* usable, const UserConfigLimits& limits)
{
    if (usable)
        *usable = true;
    const wxCharBuffer native = path.fn_str();
    if (!native.data())
        return wxString();
    // A file that cannot be opened, such as one not yet created, is no problem here: usable stays
    // true.
    const int fd = open(native.data(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return wxString();
    // Opened without waiting, as a pipe in its place would make the library wait for a writer.
    struct stat info;
    wxString what;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<std::uint64_t>(info.st_size) > limits.maxBytes) {
            what = wxString::Format("is too large to be Tolvek Digitizer's: it holds %s", Size(info.st_size));
        } else {
            const std::uint64_t lines = CountLines(fd, limits.maxBytes);
            if (lines > limits.maxLines)
                what = wxString::Format("is too large to be Tolvek Digitizer's: it has %llu lines",
                                        static_cast<unsigned long long>(lines));
        }
    } else {
        // Reached for a folder, a pipe or a failed fstat; an empty answer leaves the path alone.
        what = InputFileProblem(path);
    }
    close(fd);
    if (what.empty())
        return wxString();

    const wxString head = wxString::Format("The settings file '%s' %s.", path, what);
    const wxString aside = path + ".too-large";
    // On POSIX, rename replaces a file already set aside under this name, so only the latest is
    // kept.
    if (std::rename(native.data(), aside.fn_str()) == 0)
        return head + wxString::Format(" It was moved aside to '%s', and the recent projects and folders start "
                                       "afresh.",
                                       aside);
    if (std::remove(native.data()) == 0)
        return head + " It could not be moved aside and was removed; the recent projects and folders start afresh.";
    // The one outcome that clears usable: the unfit file is still at path, so the caller must not
    // use it.
    if (usable)
        *usable = false;
    return head + " It can be neither moved nor removed, so the settings of this run are not kept. Remove the file "
                  "to keep them again.";
}
