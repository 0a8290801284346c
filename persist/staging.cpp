#include "persist/staging.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <sys/types.h>

#include "core/numbers.h"

namespace {

// Both number ranges are small, so a temporary folder full of old staging folders could
// exhaust them; past this many names in use the creation gives up instead of looping.
const int MaxDraws = 100000;

// The temporary folder is shared with every other user of the machine. Testing whether a name
// is free and creating it afterwards would let someone else create that folder (or a symlink of
// that name) in between and receive our files; mkdir in one step, private to this user, either
// makes a folder that is ours or fails with EEXIST, and then another name is drawn.
wxString CreateStagingFolder(const wxString& tempDir, const wxString& prefix, long (*drawNumber)())
{
    for (int draw = 0; draw < MaxDraws; ++draw) {
        const wxString path = tempDir + "/" + prefix + FormatNumber(drawNumber(), 0);
        if (mkdir(path.fn_str(), 0700) == 0)
            return path;
        if (errno != EEXIST)
            return wxString();
    }
    return wxString();
}

// rand() is never seeded, so the staging names repeat from run to run; the one-step creation
// above is what makes that harmless. The C library's RAND_MAX may exceed 32767; the write
// folders keep to the fifteen bits that every rand() gives.
long WriteFolderNumber()
{
    return 1000L * (std::rand() % 32768);
}

long ReadFolderNumber()
{
    return std::rand() % 10000;
}

} // namespace

wxString CreateWriteStagingFolder(const wxString& tempDir)
{
    const wxString folder = CreateStagingFolder(tempDir, "test", WriteFolderNumber);
    return folder.empty() ? folder : folder + "/";
}

wxString CreateReadStagingFolder(const wxString& tempDir)
{
    return CreateStagingFolder(tempDir, "Temp", ReadFolderNumber);
}
