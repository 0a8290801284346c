#include "persist/staging.h"

#include <cerrno>
#include <random>

#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "core/numbers.h"

namespace {

// Both forms have a billion names, so that taking every name in advance would need a billion
// inodes of someone else's.
constexpr std::uint64_t kNames = 1000000000;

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
        if (mkdir(path.fn_str(), 0700) == 0)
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
