// Whole-file helpers shared by the display-free and the GUI tests.
#pragma once

#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/string.h>

// The bytes of the file at path, or "<missing>" when it cannot be opened.
std::string ReadBytes(const wxString& path);
// Writes bytes as the whole file at path; a failure fails the current test.
void PutBytes(const wxString& path, const std::string& bytes);

// Collects what is logged while it lives (wxLogError and friends), instead of showing it.
class LogCapture : public wxLog
{
public:
    LogCapture();
    ~LogCapture() override;
    std::vector<std::string> errors;   // wxLOG_Error and wxLOG_FatalError
    std::vector<std::string> messages; // everything
    bool Contains(const std::string& part) const;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
};

// Points the system's temporary folder (TMPDIR, which wx's standard paths read) at path while it
// lives, so that the staging folders and temporary files a command leaves can be counted.
class ScopedTmpdir
{
public:
    explicit ScopedTmpdir(const wxString& path);
    ~ScopedTmpdir();

private:
    bool m_had;
    std::string m_previous;
};
