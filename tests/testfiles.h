// Whole-file helpers shared by the display-free and the GUI tests.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/string.h>

// The bytes of the file at path, or "<missing>" when it cannot be opened.
std::string ReadBytes(const wxString& path);
// Writes bytes as the whole file at path; a failure fails the current test.
void PutBytes(const wxString& path, const std::string& bytes);

// A picture of width x height in a pattern of colours that changes along x, along y and across
// the diagonal, so that every kind of picture file has something to encode.
wxImage PatternPicture(int width, int height);
// The bytes of picture saved as type, in memory (a GIF is reduced to 16 colours first, as GIF
// needs); a failure fails the current test.
std::vector<unsigned char> EncodePicture(const wxImage& picture, wxBitmapType type);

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

// A named pipe made at path (mkfifo) for one test, watched while the watch lives. A reader that
// opens the pipe would wait for a writer for ever; the watch sees it at once (an open for
// writing that does not wait succeeds only while a reader has the pipe open), opens the pipe
// for writing and closes it, which hands the reader an empty file, and counts it. A test that
// gives the pipe to the program expects Readers() == 0: a fault fails the test instead of
// leaving it hanging.
class FifoWatch
{
public:
    explicit FifoWatch(const wxString& path);
    ~FifoWatch();
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool Made() const { return m_made; }
    int Readers() const { return m_readers; }

private:
    std::string m_path;
    bool m_made;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_readers{0};
    std::thread m_thread;
};

// Runs body in a child process whose address space is held to room bytes more than it has when
// it starts, and gives body's result as the child's exit status: 0 to 255, kOutOfMemory when
// body threw (std::bad_alloc), kNoLimit when the limit could not be set, or -1 when the child
// died of a signal.
constexpr int kOutOfMemory = 200;
constexpr int kNoLimit = 201;
int RunInLittleRoom(size_t room, const std::function<int()>& body);
