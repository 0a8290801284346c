#include "testfiles.h"

#include <gtest/gtest.h>

#include <wx/ffile.h>

#include <cstdlib>

std::string ReadBytes(const wxString& path)
{
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = file.Read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

void PutBytes(const wxString& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened()) << path;
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size()) << path;
}

LogCapture::LogCapture() : m_previous(wxLog::SetActiveTarget(this)) {}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(m_previous);
}

bool LogCapture::Contains(const std::string& part) const
{
    for (const std::string& m : messages)
        if (m.find(part) != std::string::npos)
            return true;
    return false;
}

void LogCapture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    const std::string text = msg.ToStdString(wxConvUTF8);
    messages.push_back(text);
    if (level <= wxLOG_Error)
        errors.push_back(text);
}

ScopedTmpdir::ScopedTmpdir(const wxString& path)
{
    const char* previous = std::getenv("TMPDIR");
    m_had = previous != nullptr;
    if (previous)
        m_previous = previous;
    setenv("TMPDIR", path.fn_str(), 1);
}

ScopedTmpdir::~ScopedTmpdir()
{
    if (m_had)
        setenv("TMPDIR", m_previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
