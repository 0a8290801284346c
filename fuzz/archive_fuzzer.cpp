// The archive extractor on any bytes: every input is unpacked into a scratch folder, within
// small limits so that each run stays quick, and afterwards nothing may exist outside that
// folder that was not there before: not beside it, not where a name of the archive taken as an
// absolute path would point.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include "persist/zip.h"

#include "assert_trap.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path root;   // holds only "work" and the archive
    fs::path work;   // the target's parent: a relative escape lands here
    fs::path target; // where the archive is unpacked

    Scratch()
    {
        char pattern[] = "/tmp/tolvek-fuzz-archive-XXXXXX";
        root = mkdtemp(pattern);
        work = root / "work";
        target = work / "target";
        fs::create_directories(target);
    }
};

std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, error), end; it != end;
         it.increment(error)) {
        const std::string relative = it->path().lexically_relative(folder).string();
        if (relative.rfind("target", 0) != 0)
            names.insert(relative);
        if (it->is_symlink(error))
            it.disable_recursion_pending();
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer initializer;
    static const bool trapping = (TrapOnWxAssert(), true);
    (void)trapping;
    static wxLogNull quiet;
    static Scratch scratch;

    const fs::path archive = scratch.root / "input.zip";
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    // The names as the archive records them that, taken as absolute paths, did not exist before.
    std::set<std::string> absentBefore;
    {
        wxMemoryInputStream in(data, size);
        wxZipInputStream zip(in);
        for (int i = 0; i < 200; ++i) {
            wxZipEntry* entry = zip.GetNextEntry();
            if (!entry)
                break;
            for (const wxString& name : {entry->GetInternalName(), entry->GetName()}) {
                const std::string text(name.utf8_str());
                if (!text.empty() && !fs::exists(fs::symlink_status(text)))
                    absentBefore.insert(text);
            }
            delete entry;
        }
    }

    ExtractZipFiles(archive.string(), scratch.target.string(), ExtractLimits{1 << 20, 100});

    // Beside the target only what was there before, which is nothing.
    std::set<std::string> top;
    for (const fs::directory_entry& item : fs::directory_iterator(scratch.root))
        top.insert(item.path().filename().string());
    const std::set<std::string> beside = Listing(scratch.work);
    if (!beside.empty() || top != std::set<std::string>{"input.zip", "work"}) {
        for (const std::string& name : beside) std::fprintf(stderr, "created beside the target: %s\n", name.c_str());
        for (const std::string& name : top) std::fprintf(stderr, "in the scratch folder: %s\n", name.c_str());
        __builtin_trap();
    }
    for (const std::string& name : absentBefore)
        if (fs::path(name).is_absolute() && fs::exists(fs::symlink_status(name))) {
            std::fprintf(stderr, "created outside the target: %s\n", name.c_str());
            __builtin_trap();
        }

    std::error_code error;
    fs::remove_all(scratch.target, error);
    fs::create_directories(scratch.target, error);
    return 0;
}
