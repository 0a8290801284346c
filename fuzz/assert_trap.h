// wxWidgets asserts show a dialog in the program (Debian builds wx with its debug checks on);
// in a fuzzer they are crashes, so that the input that caused one is kept.
#pragma once

#include <cstdio>

#include <wx/debug.h>
#include <wx/string.h>

inline void TrapOnWxAssert()
{
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
            std::fprintf(stderr, "wx assert: %s:%d %s: %s %s\n", static_cast<const char*>(file.mb_str()), line,
                         static_cast<const char*>(func.mb_str()), static_cast<const char*>(cond.mb_str()),
                         static_cast<const char*>(msg.mb_str()));
            __builtin_trap();
        });
}
