/*
 * Gives tests whole-file reads and writes, in-memory pictures, and guards that change process-wide
 * state. The log and TMPDIR guards save the old setting on construction and put it back on
 * destruction, so nested ones must end in reverse order. The pipe watch runs its own thread until
 * destroyed, and the memory-limited run forks so that its limit never touches the test process.
 */
#include "testfiles.h"

#include <gtest/gtest.h>

#include <wx/ffile.h>
#include <wx/mstream.h>
#include <wx/quantize.h>

#include <cstdio>
#include <cstdlib>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

std::string ReadBytes(const wxString& path)
{
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = file.Read(buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    return bytes;
}

// ASSERT_* returns from the function on failure, which is why this returns void; the caller still
// carries on.
void PutBytes(const wxString& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened()) << path;
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size()) << path;
}

LogCapture::LogCapture() : m_previous(wxLog::SetActiveTarget(this))
{ }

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
    // wxLog levels grow as severity falls, so this takes in fatal errors as well as errors.
    if (level <= wxLOG_Error)
        errors.push_back(text);
}

ScopedTmpdir::ScopedTmpdir(const wxString& path)
{
    const char* previous = std::getenv("TMPDIR");
    // Unset and empty are kept apart, so the destructor can remove the variable rather than leave
    // it empty.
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

wxImage PatternPicture(int width, int height)
{
    wxImage image(width, height);
    // Red and green wrap at 256: x = 7 gives 280 & 0xff = 24. Blue is 255 only below the diagonal.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetRGB(x, y, (x * 40) & 0xff, (y * 60) & 0xff, x < y ? 255 : 0);
    return image;
}

std::vector<unsigned char> EncodePicture(const wxImage& picture, wxBitmapType type)
{
    wxImage image = picture;
    if (type == wxBITMAP_TYPE_GIF) {
        wxImage reduced;
        wxQuantize::Quantize(picture, reduced, 16);
        image = reduced;
    }
    wxMemoryOutputStream out;
    wxLogNull quiet;
    // EXPECT, not ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(image.SaveFile(out, type));
    std::vector<unsigned char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

FifoWatch::FifoWatch(const wxString& path) : m_path(path.fn_str().data())
{
    m_made = mkfifo(m_path.c_str(), 0600) == 0;
    if (!m_made)
        return;
    m_thread = std::thread([this] {
        while (!m_stop) {
            // Without a reader, O_NONBLOCK makes this open fail at once instead of blocking, so
            // the loop can keep checking m_stop.
            const int fd = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++m_readers;
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

FifoWatch::~FifoWatch()
{
    m_stop = true;
    // The thread uses the members and the path, so it must end before the pipe is unlinked.
    if (m_thread.joinable())
        m_thread.join();
    if (m_made)
        unlink(m_path.c_str());
}

int RunInLittleRoom(size_t room, const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // The first statm field is the current size in pages: 1000 pages of 4096 bytes plus a room
        // of 1048576 give 5144576.
        const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + room;
        const rlimit held{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &held) != 0)
            _exit(kNoLimit);
        int code = kOutOfMemory;
        try {
            code = body();
        } catch (...) { }
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(code);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
