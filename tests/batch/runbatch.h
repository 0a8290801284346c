// The built tolvek-batch run as a user runs it, for the tests of the command line.
#pragma once

#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "persist/scratch.h"

struct BatchRun {
    int status = -1;
    std::string out, err;
};

// tolvek-batch with args (shell words), DISPLAY and WAYLAND_DISPLAY unset, no standard input.
inline BatchRun Batch(const std::string& args)
{
    scratch::Folder folder;
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" TOLVEK_BATCH "' " + args + " >'" +
                                (folder / "out") + "' 2>'" + (folder / "err") + "' </dev/null";
    BatchRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = scratch::ReadBytes(folder / "out");
    run.err = scratch::ReadBytes(folder / "err");
    return run;
}
